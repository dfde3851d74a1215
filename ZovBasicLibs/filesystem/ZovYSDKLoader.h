// The optional plug-in library "ZovYSDK.dll": a process-wide load state with a reference count, and
// a holder that owns one reference and one plug-in object for its lifetime. The library is loaded
// only from the folder of the running program, never through the search path (the program runs
// elevated; a copy planted in the current folder or on PATH must not run).
#pragma once
#include <windows.h>
#include <shobjidl.h>
#include "ZovZTypes.h"

// The plug-in object as seen across the boundary: a table of operations at its start, of which the
// library calls only the second and the fourth, and never adds or drops references to the object.
class ZovYSDKPluginObject {
public:
    virtual INT32S Unused0() = 0;
    // Hands the plug-in the shell item of an identifier list; not 0 means it was taken.
    virtual INT32S TakeShellItem(IShellItem* item, INT32S mode) = 0;
    virtual INT32S Unused2() = 0;
    // Not 0 means *out now holds a shell item of which the caller owns one reference.
    virtual INT32S ProduceShellItem(IShellItem** out) = 0;
};

typedef ZovYSDKPluginObject* (*ZovYSDKCreateEntry)();
typedef void (*ZovYSDKDestroyEntry)(ZovYSDKPluginObject* object);

class ZovYSDKLoader {
public:
    // Takes a reference; holds a new plug-in object when the library and both entries are there.
    ZovYSDKLoader();
    // Destroys the object through the library's own entry, then drops the reference.
    ~ZovYSDKLoader();
    ZovYSDKLoader(const ZovYSDKLoader&) = delete;
    ZovYSDKLoader& operator=(const ZovYSDKLoader&) = delete;

    bool IsValid() const { return m_object != nullptr; }
    ZovYSDKPluginObject* GetObject() const { return m_object; }

    // The first reference loads the library.
    static void AddRef();
    // The last reference frees the library and forgets the entries.
    static void Release();
    // Loads the library when not loaded and looks its entries up: true when both are known.
    static bool Load();
    static ZovYSDKPluginObject* CreateObject();
    static void DestroyObject(ZovYSDKPluginObject* object);

    // The load state, for inspection.
    static HMODULE GetModule() { return s_module; }
    static INT32S GetReferenceCount() { return s_references; }

    static const wchar_t* const kLibraryName;

private:
    ZovYSDKPluginObject* m_object;

    static HMODULE s_module;
    static ZovYSDKCreateEntry s_create;
    static ZovYSDKDestroyEntry s_destroy;
    static bool s_lookedUp;
    static INT32S s_references;
};
