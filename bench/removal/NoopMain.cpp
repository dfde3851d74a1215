// A GUI-subsystem program that does nothing: the peer of Purvane.exe with nothing to remove.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) { return 0; }
