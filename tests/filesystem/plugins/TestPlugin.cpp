// Stand-ins of the optional plug-in library, built in several forms (PLUGIN_KIND):
//   1 exports only "CreateIShell";
//   2 complete, but refuses every item it is handed (its second operation returns 0);
//   3 complete: produces the item it was handed.
// Each counts the calls it receives; "TestPluginCounters" lets a test read them while it is loaded.
#include <windows.h>
#include <shobjidl.h>

namespace {
struct Counters {
    int creates, destroys, takes, produces;
};
Counters g_counters;

class Plugin {
public:
    virtual int Unused0() { return 0; }
    virtual int TakeShellItem(IShellItem* item, int mode) {
        ++g_counters.takes;
        if (PLUGIN_KIND == 2 || mode != 1 || item == nullptr)
            return 0;
        item->AddRef();
        m_item = item;
        return 1;
    }
    virtual int Unused2() { return 0; }
    virtual int ProduceShellItem(IShellItem** out) {
        ++g_counters.produces;
        if (m_item == nullptr)
            return 0;
        *out = m_item;  // the caller owns the reference taken in TakeShellItem
        m_item = nullptr;
        return 1;
    }
    virtual ~Plugin() {
        if (m_item != nullptr)
            m_item->Release();
    }

private:
    IShellItem* m_item = nullptr;
};
}  // namespace

extern "C" __declspec(dllexport) void* CreateIShell() {
    ++g_counters.creates;
    return new Plugin;
}

#if PLUGIN_KIND != 1
extern "C" __declspec(dllexport) void DestructIShell(void* object) {
    ++g_counters.destroys;
    delete static_cast<Plugin*>(object);
}
#endif

extern "C" __declspec(dllexport) Counters* TestPluginCounters() { return &g_counters; }
