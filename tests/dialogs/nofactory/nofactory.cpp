// A shared object in the file-dialog module's place that lacks its entry point.

extern "C" __attribute__((visibility("default"))) int zel_something_else()
{
    return 0;
}
