// An empty DLL, built under the names of the hosts' own libraries (libmlt-7.dll,
// gstreamer-1.0-0.dll, avfilter-9.dll) for qv-frei0r-host-program.
extern "C" __declspec(dllexport) int qv_stand_in() { return 0; }
