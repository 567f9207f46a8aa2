#!/usr/bin/env python3
"""Draws the editor's bitmaps at double resolution: python3 draw-bitmaps.py <output folder>.

Every size below is in points; the files hold two pixels per point. The panel's geometry
mirrors where the product panel places its views, so the sections drawn here sit under them.
"""

import math
import os
import sys

import cairo

SCALE = 2
FONT = "Liberation Sans"

PANEL_WIDTH, PANEL_HEIGHT = 888, 439
SLOT_TOP = 60
KNOB_SIZE = 48
KNOB_FRAMES = 99
KNOB_SWEEP = math.radians(270)
FADER_HEAD = (28, 40)
FADER_HEIGHT = 188
SWITCH_SIZE = (24, 24)

# Slot 0's view centres (slot coordinates); slot 1 mirrors them about x = 222.
FADER_CENTRE = (52, 128)
KNOB_ROW_Y = 328
KNOB_XS = (108, 176, 244, 312, 380)
LIST_AREA = (90, 11, 303, 255)
CENTRE_KNOB_YS = (117, 274)

GRAPHITE_TOP = (0.20, 0.22, 0.23)
GRAPHITE_BOTTOM = (0.13, 0.14, 0.15)
WELL = (0.09, 0.10, 0.105)
PLATE = (0.89, 0.915, 0.93)
PANEL_TEXT = (70 / 255, 77 / 255, 79 / 255)
PANEL_FILL = (179 / 255, 205 / 255, 220 / 255)


def canvas(width, height):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width * SCALE, height * SCALE)
    cr = cairo.Context(surface)
    cr.scale(SCALE, SCALE)
    return surface, cr


def rounded_rectangle(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def vertical_gradient(y0, y1, top, bottom):
    gradient = cairo.LinearGradient(0, y0, 0, y1)
    gradient.add_color_stop_rgb(0, *top)
    gradient.add_color_stop_rgb(1, *bottom)
    return gradient


def brushed_graphite(cr, width, height):
    cr.set_source(vertical_gradient(0, height, GRAPHITE_TOP, GRAPHITE_BOTTOM))
    cr.paint()
    # Fine horizontal streaks from a fixed sequence, so every build draws the same picture.
    state = 12345
    cr.set_line_width(0.5)
    for row in range(0, height * 2):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        shade = (state % 1000) / 1000.0
        cr.set_source_rgba(1, 1, 1, 0.012 + 0.02 * shade)
        cr.move_to(0, row * 0.5 + 0.25)
        cr.line_to(width, row * 0.5 + 0.25)
        cr.stroke()


def recessed(cr, x, y, w, h, r, fill):
    """A sunken area: darker fill, a shadow along its top edge and a light lip along its bottom."""
    rounded_rectangle(cr, x, y + 1, w, h, r)
    cr.set_source_rgba(1, 1, 1, 0.08)
    cr.fill()
    rounded_rectangle(cr, x, y, w, h, r)
    cr.set_source_rgb(*fill)
    cr.fill_preserve()
    cr.save()
    cr.clip()
    shadow = cairo.LinearGradient(0, y, 0, y + 6)
    shadow.add_color_stop_rgba(0, 0, 0, 0, 0.45)
    shadow.add_color_stop_rgba(1, 0, 0, 0, 0)
    cr.set_source(shadow)
    cr.paint()
    cr.restore()


def raised_plate(cr, x, y, w, h, r):
    rounded_rectangle(cr, x, y + 1.5, w, h, r)
    cr.set_source_rgba(0, 0, 0, 0.5)
    cr.fill()
    rounded_rectangle(cr, x, y, w, h, r)
    cr.set_source(vertical_gradient(y, y + h, PLATE, tuple(c * 0.93 for c in PLATE)))
    cr.fill_preserve()
    cr.set_source_rgba(1, 1, 1, 0.6)
    cr.set_line_width(0.5)
    cr.stroke()


def knob_scale(cr, cx, cy, dark):
    """Dots around a knob from its minimum (lower left) to its maximum (lower right)."""
    radius = KNOB_SIZE / 2 + 3.5
    for step in range(11):
        angle = -KNOB_SWEEP / 2 + KNOB_SWEEP * step / 10
        x = cx + radius * math.sin(angle)
        y = cy - radius * math.cos(angle)
        cr.arc(x, y, 0.9 if step in (0, 5, 10) else 0.6, 0, 2 * math.pi)
        if dark:
            cr.set_source_rgba(*PANEL_TEXT, 0.9)
        else:
            cr.set_source_rgba(1, 1, 1, 0.75)
        cr.fill()


def fader_track(cr, cx, top):
    head_height = FADER_HEAD[1]
    y0 = top + head_height / 2
    y1 = top + FADER_HEIGHT - head_height / 2
    for step in range(11):
        y = y0 + (y1 - y0) * step / 10
        length = 7 if step % 5 == 0 else 4
        cr.set_source_rgba(1, 1, 1, 0.55 if step % 5 == 0 else 0.3)
        cr.set_line_width(0.75)
        for side in (-1, 1):
            start = cx + side * (FADER_HEAD[0] / 2 + 2)
            cr.move_to(start, y)
            cr.line_to(start + side * length, y)
        cr.stroke()
    rounded_rectangle(cr, cx - 2, y0 - 4, 4, y1 - y0 + 8, 2)
    cr.set_source_rgb(0.02, 0.02, 0.02)
    cr.fill_preserve()
    cr.set_source_rgba(1, 1, 1, 0.15)
    cr.set_line_width(0.5)
    cr.stroke()


def mirrored(slot, x):
    return x if slot == 0 else 444 - x


def draw_slot(cr, slot):
    left = 444 * slot
    top = SLOT_TOP

    # Fader column: gain box, fader and the solo and phase switches.
    recessed(cr, left + mirrored(slot, 10) - (74 if slot else 0), top + 4, 74, 266, 5, WELL)
    fader_track(cr, left + mirrored(slot, FADER_CENTRE[0]), top + FADER_CENTRE[1] - FADER_HEIGHT / 2)

    # A bezel around the file list.
    lx, ly, lw, lh = LIST_AREA
    lx = left + (lx if slot == 0 else 444 - lx - lw)
    recessed(cr, lx - 3, top + ly - 3, lw + 6, lh + 6, 3, (0.05, 0.05, 0.055))

    # The filter and delay knobs stand on a light plate.
    plate_left = left + (70 if slot == 0 else 444 - 70 - 348)
    raised_plate(cr, plate_left, top + 276, 348, 99, 6)
    for x in KNOB_XS:
        knob_scale(cr, left + mirrored(slot, x), top + KNOB_ROW_Y, dark=True)


def draw_centre(cr):
    recessed(cr, 400, SLOT_TOP + 4, 88, 268, 5, WELL)
    for y in CENTRE_KNOB_YS:
        knob_scale(cr, PANEL_WIDTH / 2, y, dark=False)


def draw_header(cr):
    cr.set_source(vertical_gradient(0, SLOT_TOP, (0.24, 0.26, 0.27), (0.17, 0.18, 0.19)))
    cr.rectangle(0, 0, PANEL_WIDTH, SLOT_TOP - 2)
    cr.fill()
    cr.set_source_rgba(0, 0, 0, 0.6)
    cr.rectangle(0, SLOT_TOP - 2, PANEL_WIDTH, 1)
    cr.fill()
    cr.set_source_rgba(1, 1, 1, 0.07)
    cr.rectangle(0, SLOT_TOP - 1, PANEL_WIDTH, 1)
    cr.fill()

    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(26)
    word = "VELTO"
    spacing = 6
    widths = [cr.text_extents(letter).x_advance for letter in word]
    x = (PANEL_WIDTH - sum(widths) - spacing * (len(word) - 1)) / 2
    for letter, width in zip(word, widths):
        cr.move_to(x, 38)
        cr.set_source_rgb(*PANEL_FILL)
        cr.show_text(letter)
        x += width + spacing

    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    cr.set_font_size(9)
    cr.set_source_rgba(1, 1, 1, 0.55)
    maker = "B R A S K"
    cr.move_to(18, 34)
    cr.show_text(maker)


def draw_panel_background(path):
    surface, cr = canvas(PANEL_WIDTH, PANEL_HEIGHT)
    brushed_graphite(cr, PANEL_WIDTH, PANEL_HEIGHT)
    draw_header(cr)
    for slot in (0, 1):
        draw_slot(cr, slot)
    draw_centre(cr)
    surface.write_to_png(path)


def draw_container_background(path):
    surface, cr = canvas(PANEL_WIDTH, PANEL_HEIGHT)
    brushed_graphite(cr, PANEL_WIDTH, PANEL_HEIGHT)
    surface.write_to_png(path)


def draw_knob(cr, cx, cy, angle):
    radius = KNOB_SIZE / 2 - 2
    shadow = cairo.RadialGradient(cx, cy + 1.5, radius * 0.8, cx, cy + 1.5, radius + 2)
    shadow.add_color_stop_rgba(0, 0, 0, 0, 0.6)
    shadow.add_color_stop_rgba(1, 0, 0, 0, 0)
    cr.set_source(shadow)
    cr.arc(cx, cy + 1.5, radius + 2, 0, 2 * math.pi)
    cr.fill()

    # Skirt, then the cap, lit from above.
    skirt = cairo.LinearGradient(0, cy - radius, 0, cy + radius)
    skirt.add_color_stop_rgb(0, 0.30, 0.31, 0.32)
    skirt.add_color_stop_rgb(1, 0.07, 0.07, 0.08)
    cr.set_source(skirt)
    cr.arc(cx, cy, radius, 0, 2 * math.pi)
    cr.fill()
    # The grip: a ring of dimples on the skirt that turns with the knob.
    for step in range(24):
        grip = angle + 2 * math.pi * step / 24
        gx = cx + radius * 0.89 * math.sin(grip)
        gy = cy - radius * 0.89 * math.cos(grip)
        cr.arc(gx, gy, 0.9, 0, 2 * math.pi)
        cr.set_source_rgba(0, 0, 0, 0.55)
        cr.fill()
        cr.arc(gx, gy - 0.35, 0.6, 0, 2 * math.pi)
        cr.set_source_rgba(1, 1, 1, 0.12)
        cr.fill()
    cap_radius = radius * 0.76
    cap = cairo.RadialGradient(cx - cap_radius * 0.3, cy - cap_radius * 0.5, 1, cx, cy, cap_radius)
    cap.add_color_stop_rgb(0, 0.27, 0.28, 0.29)
    cap.add_color_stop_rgb(1, 0.12, 0.12, 0.13)
    cr.set_source(cap)
    cr.arc(cx, cy, cap_radius, 0, 2 * math.pi)
    cr.fill_preserve()
    cr.set_source_rgba(0, 0, 0, 0.7)
    cr.set_line_width(0.6)
    cr.stroke()

    # The pointer: a white dot near the cap's rim.
    distance = cap_radius - 4
    dot_x = cx + distance * math.sin(angle)
    dot_y = cy - distance * math.cos(angle)
    cr.arc(dot_x, dot_y, 2.4, 0, 2 * math.pi)
    cr.set_source_rgb(0.96, 0.96, 0.96)
    cr.fill()


def draw_knob_strip(path):
    surface, cr = canvas(KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES)
    for frame in range(KNOB_FRAMES):
        angle = -KNOB_SWEEP / 2 + KNOB_SWEEP * frame / (KNOB_FRAMES - 1)
        draw_knob(cr, KNOB_SIZE / 2, KNOB_SIZE * frame + KNOB_SIZE / 2, angle)
    surface.write_to_png(path)


def draw_fader_head(path):
    width, height = FADER_HEAD
    surface, cr = canvas(width, height)
    rounded_rectangle(cr, 1, 1.5, width - 2, height - 2, 3)
    cr.set_source_rgba(0, 0, 0, 0.55)
    cr.fill()
    rounded_rectangle(cr, 1, 0.5, width - 2, height - 2, 3)
    body = cairo.LinearGradient(0, 0, 0, height)
    body.add_color_stop_rgb(0, 0.62, 0.64, 0.65)
    body.add_color_stop_rgb(0.48, 0.36, 0.37, 0.38)
    body.add_color_stop_rgb(0.52, 0.30, 0.31, 0.32)
    body.add_color_stop_rgb(1, 0.48, 0.50, 0.51)
    cr.set_source(body)
    cr.fill()
    cr.set_line_width(0.5)
    for step in range(-4, 5):
        if step == 0:
            continue
        y = height / 2 - 0.5 + step * 3.5
        cr.set_source_rgba(0, 0, 0, 0.35)
        cr.move_to(4, y)
        cr.line_to(width - 4, y)
        cr.stroke()
        cr.set_source_rgba(1, 1, 1, 0.25)
        cr.move_to(4, y + 0.5)
        cr.line_to(width - 4, y + 0.5)
        cr.stroke()
    cr.set_source_rgb(0.97, 0.97, 0.97)
    cr.rectangle(2, height / 2 - 1.25, width - 4, 1.5)
    cr.fill()
    surface.write_to_png(path)


def draw_switch_state(cr, top, letter, lit, light):
    width, height = SWITCH_SIZE
    rounded_rectangle(cr, 1, top + 1.5, width - 2, height - 2.5, 3)
    cr.set_source_rgba(0, 0, 0, 0.6)
    cr.fill()
    rounded_rectangle(cr, 1, top + 1, width - 2, height - 3, 3)
    if lit:
        face = vertical_gradient(top, top + height, light, tuple(c * 0.75 for c in light))
    else:
        face = vertical_gradient(top, top + height, (0.32, 0.33, 0.34), (0.18, 0.19, 0.20))
    cr.set_source(face)
    cr.fill_preserve()
    cr.set_source_rgba(0, 0, 0, 0.8)
    cr.set_line_width(0.6)
    cr.stroke()

    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(12)
    extents = cr.text_extents(letter)
    cr.move_to((width - extents.width) / 2 - extents.x_bearing,
               top + (height - 1 - extents.height) / 2 - extents.y_bearing)
    cr.set_source_rgb(0.1, 0.1, 0.1) if lit else cr.set_source_rgb(0.75, 0.77, 0.78)
    cr.show_text(letter)


def draw_switch(path, letter, light):
    width, height = SWITCH_SIZE
    surface, cr = canvas(width, 2 * height)
    draw_switch_state(cr, 0, letter, False, light)
    draw_switch_state(cr, height, letter, True, light)
    surface.write_to_png(path)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw-bitmaps.py <output folder>")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    draw_container_background(os.path.join(folder, "ContainerBackground.png"))
    draw_panel_background(os.path.join(folder, "VeltoBackground.png"))
    draw_knob_strip(os.path.join(folder, "DottedPlasticKnob.png"))
    draw_fader_head(os.path.join(folder, "FaderHead.png"))
    draw_switch(os.path.join(folder, "SoloButton.png"), "S", (0.98, 0.80, 0.25))
    draw_switch(os.path.join(folder, "PhaseButton.png"), "\u00d8", PANEL_FILL)


if __name__ == "__main__":
    main()
