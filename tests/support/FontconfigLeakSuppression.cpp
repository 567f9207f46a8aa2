// fontconfig keeps part of the system configuration it parses until the process ends, and
// LeakSanitizer reports that as a leak of every test that draws text. It is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
