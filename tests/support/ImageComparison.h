#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

/**
    Compares a rendered image with a reviewed reference PNG in tests/data/gui: each channel may
    differ by at most 8 on at most 0.5 % of the pixels. On failure the actual image and a diff
    image (differing pixels red) are written to gui-failures/ in the working folder and the
    message names them.
*/
struct ImageComparison
{
    bool matches = false;
    std::string message;
};

ImageComparison compareWithReference (cairo_surface_t* actual, const std::string& referenceName);

/** The same comparison against an image in memory; name names the failure images. */
ImageComparison compareImages (cairo_surface_t* actual, cairo_surface_t* expected, const std::string& name);

/** The colour of one pixel of an ARGB image, unpremultiplied: red, green, blue, alpha. */
struct Pixel
{
    int red = 0, green = 0, blue = 0, alpha = 0;
};

Pixel pixelAt (cairo_surface_t* image, int x, int y);
std::ostream& operator<< (std::ostream& stream, const Pixel& pixel);
bool operator== (const Pixel& a, const Pixel& b);
