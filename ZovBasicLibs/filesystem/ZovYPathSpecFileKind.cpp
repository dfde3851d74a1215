#include "ZovYPathSpecFileKind.h"
#include "ZovYPathText.h"

namespace {

struct KindRow {
    const char* ext;
    INT32U kind;
};

// Looked up in this order; the first row that matches gives the code.
const KindRow kKindTable[] = {
    {".tif", ZovYPathSpecTypeDefine::kKindTiff},
    {".tiff", ZovYPathSpecTypeDefine::kKindTiff},
    {".jpg", ZovYPathSpecTypeDefine::kKindJpeg},
    {".jpeg", ZovYPathSpecTypeDefine::kKindJpeg},
    {".jpe", ZovYPathSpecTypeDefine::kKindJpeg},
    {".thm", ZovYPathSpecTypeDefine::kKindThumbnail},
    {".raw", ZovYPathSpecTypeDefine::kKindRaw},
    {".quorivanraw", ZovYPathSpecTypeDefine::kKindQuorivanRaw},
    {".bay", ZovYPathSpecTypeDefine::kKindQuorivanRaw},
    {".by2", ZovYPathSpecTypeDefine::kKindQuorivanRaw},
    {".dng", ZovYPathSpecTypeDefine::kKindDng},
    {".psd", ZovYPathSpecTypeDefine::kKindPsd},
    {".orf", ZovYPathSpecTypeDefine::kKindOrf},
    {".pef", ZovYPathSpecTypeDefine::kKindPef},
    {".nef", ZovYPathSpecTypeDefine::kKindNef},
    {".nrw", ZovYPathSpecTypeDefine::kKindNrw},
    {".mrw", ZovYPathSpecTypeDefine::kKindMrw},
    {".raf", ZovYPathSpecTypeDefine::kKindRaf},
    {".crw", ZovYPathSpecTypeDefine::kKindCrw},
    {".dcr", ZovYPathSpecTypeDefine::kKindDcr},
    {".kdc", ZovYPathSpecTypeDefine::kKindKdc},
    {".mef", ZovYPathSpecTypeDefine::kKindMef},
    {".prv", ZovYPathSpecTypeDefine::kKindPrv},
    {".erf", ZovYPathSpecTypeDefine::kKindErf},
    {".cr2", ZovYPathSpecTypeDefine::kKindCr2},
    {".qvd", ZovYPathSpecTypeDefine::kKindQvd},
    {".qvt", ZovYPathSpecTypeDefine::kKindQvt},
    {".qvj", ZovYPathSpecTypeDefine::kKindQvj},
    {".qvo", ZovYPathSpecTypeDefine::kKindQvo},
    {".qvi", ZovYPathSpecTypeDefine::kKindQvi},
    {".sr2", ZovYPathSpecTypeDefine::kKindSr2},
    {".arw", ZovYPathSpecTypeDefine::kKindArw},
    {".x3f", ZovYPathSpecTypeDefine::kKindX3f},
    {".mos", ZovYPathSpecTypeDefine::kKindMos},
    {".rw2", ZovYPathSpecTypeDefine::kKindRw2},
    {".rwl", ZovYPathSpecTypeDefine::kKindRwl},
    {".srw", ZovYPathSpecTypeDefine::kKindSrw},
};

const INT32S kNoKind = -1;

}  // namespace

ZovYPathSpecFileKind::ZovYPathSpecFileKind() : extension(nullptr, 0, codePage), kind(kNoKind) {}

ZovYPathSpecFileKind::ZovYPathSpecFileKind(const char* ext) : extension(nullptr, 0, codePage), kind(kNoKind) {
    SetExt(ext);
}

ZovYPathSpecFileKind::ZovYPathSpecFileKind(const ZovYPathSpecFileKind& other)
    : ZovYPathSpecBasicFunctions(), ZovYPathSpecUnicode(), extension(other.extension), kind(other.kind) {}

ZovYPathSpecFileKind::~ZovYPathSpecFileKind() {}

void ZovYPathSpecFileKind::Assign(const ZovYPathSpecFileKind& from) {
    extension = from.extension;
    kind = from.kind;
}

bool ZovYPathSpecFileKind::IsEqual(const ZovYPathSpecFileKind& other) const {
    const char* theirs = other.extension.GetString();
    return ZovYComparePathText(extension.GetString(), theirs, codePage) == 0;
}

bool ZovYPathSpecFileKind::IsNotEqual(const ZovYPathSpecFileKind& other) const { return !IsEqual(other); }

ZovZString ZovYPathSpecFileKind::GetPath(int maxLen) const {
    ZovZString result(nullptr, 0, codePage);
    ZovYSetWindowsPath(result, extension.GetString());
    if (maxLen >= 0 && maxLen < result.GetLength())
        result.GetBufferSetLength(maxLen);  // bytes, not characters
    return result;
}

INT16S ZovYPathSpecFileKind::SetString(const char* text) { return SetExt(text); }

INT16S ZovYPathSpecFileKind::GetString(ZovZString& out) const {
    out = GetExt();
    return 0;
}

INT16S ZovYPathSpecFileKind::SetExt(const char* ext) {
    extension = ext;  // NULL empties
    extension.codePage = codePage;
    kind = kNoKind;
    return 0;
}

ZovZString ZovYPathSpecFileKind::GetExt() const { return extension; }

INT16S ZovYPathSpecFileKind::Clear() {
    SetExt(nullptr);
    return 0;
}

void ZovYPathSpecFileKind::MakeUpper() { extension.MakeUpper(); }

void ZovYPathSpecFileKind::MakeLower() { extension.MakeLower(); }

INT32U ZovYPathSpecFileKind::Classify() const {
    const ZovZString ext = GetExt();
    if (ext.IsEmpty())
        return kKindNoExtension;
    const char* text = ext.GetString();
    for (const KindRow& row : kKindTable) {
        if (ZovYCompareNoCase(row.ext, text) == 0)
            return row.kind;
    }
    return kKindUnknown;
}

INT16S ZovYPathSpecFileKind::SetKind(INT32U k) {
    kind = static_cast<INT32S>(k);
    return 0;
}

INT32U ZovYPathSpecFileKind::GetKind() const { return static_cast<INT32U>(kind); }
