#include "ZovYshShellLink.h"
#include "ZovYPathSpecA.h"
#include "ZovYshPersistFile.h"
#include "ZovYshShellItemIDList.h"

namespace {
const INT32U kGetPathFlags = SLGP_UNCPRIORITY;
const INT32U kTextPathCapacity = 520;

IShellLinkW* NewShellLink() {
    IShellLinkW* p = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&p))))
        return nullptr;
    return p;
}

// One reference of the held object's IShellLinkW for the length of one call.
class ShellLinkReference {
public:
    explicit ShellLinkReference(IUnknown* held) {
        if (held->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&m_link)) != S_OK)
            m_link = nullptr;
    }
    ~ShellLinkReference() {
        if (m_link != nullptr)
            m_link->Release();
    }
    ShellLinkReference(const ShellLinkReference&) = delete;
    ShellLinkReference& operator=(const ShellLinkReference&) = delete;
    IShellLinkW* Get() const { return m_link; }

private:
    IShellLinkW* m_link = nullptr;
};
}  // namespace

ZovYshShellLink::ZovYshShellLink() : ZovYshBase(NewShellLink()) {}

void* ZovYshShellLink::CreateFromInterface(IUnknown* p) {
    return static_cast<ZovYshBase*>(new ZovYshShellLink(reinterpret_cast<IShellLinkW*>(p)));
}

void ZovYshShellLink::RegisterFactory() { ZovZInterfaceRegistry::Register(g_zovyshShellLinkFactoryRecord); }

bool ZovYshShellLink::Load(const wchar_t* path, INT32U mode) {
    if (m_interface == nullptr)
        return false;
    ZovYshPersistFile* file = QueryInterfaceAs<ZovYshPersistFile>(IID_IPersistFile);
    if (file == nullptr)
        return false;
    const bool loaded = file->Load(path, mode);
    delete file;
    return loaded;
}

bool ZovYshShellLink::LoadPathSpec(const ZovYPathSpecA& path, INT32U mode) {
    if (m_interface == nullptr || path.idList.object == nullptr)
        return false;
    ZovYshPersistFile* file = QueryInterfaceAs<ZovYshPersistFile>(IID_IPersistFile);
    if (file == nullptr)
        return false;
    const bool loaded = file->LoadPathSpec(path, mode);
    delete file;
    return loaded;
}

ZovYshShellItemIDList* ZovYshShellLink::GetIDList() {
    if (m_interface == nullptr)
        return nullptr;
    PIDLIST_ABSOLUTE list = nullptr;
    if (static_cast<IShellLinkW*>(m_interface)->GetIDList(&list) != S_OK || list == nullptr)
        return nullptr;
    return new ZovYshShellItemIDList(list);
}

bool ZovYshShellLink::Resolve(INT32U timeout, INT32U flags, HWND window) {
    if (m_interface == nullptr)
        return false;
    const DWORD packed = (timeout << 16) | (flags & 0xFFFF);
    return static_cast<IShellLinkW*>(m_interface)->Resolve(window, packed) == S_OK;
}

bool ZovYshShellLink::GetPath(wchar_t* buffer, INT32U capacity) {
    if (buffer == nullptr)
        return false;
    if (capacity == 0)
        return false;  // not even room for the terminator
    buffer[0] = 0;
    if (m_interface == nullptr)
        return false;
    ShellLinkReference link(m_interface);
    if (link.Get() == nullptr)
        return false;
    WIN32_FIND_DATAW found = {};
    const int room = capacity > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(capacity);
    if (link.Get()->GetPath(buffer, room, &found, kGetPathFlags) != S_OK) {
        buffer[0] = 0;
        return false;
    }
    return true;
}

CStringW& ZovYshShellLink::GetPath(CStringW& out) {
    out.Empty();
    wchar_t buffer[kTextPathCapacity];
    if (GetPath(buffer, kTextPathCapacity)) {
        buffer[kTextPathCapacity - 1] = 0;
        out = buffer;
    }
    return out;
}
