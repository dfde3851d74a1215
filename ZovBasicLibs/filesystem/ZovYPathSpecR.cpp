#include "ZovYPathSpecR.h"
#include "ZovYCStringConvert.h"
#include "ZovYPathText.h"

ZovYPathSpecR::ZovYPathSpecR() {}

ZovYPathSpecR::ZovYPathSpecR(const ZovYPathSpecDirR& f, const ZovYPathSpecFile& n) : folder(f), file(n) {}

ZovYPathSpecR::ZovYPathSpecR(const ZovYPathSpecR& other) : ZovYPathSpecBase(other), folder(other.folder), file(other.file) {}

ZovYPathSpecR::~ZovYPathSpecR() {}

void ZovYPathSpecR::Assign(const ZovYPathSpecR& from) {
    CopyCodePage(from);
    folder.CopyCodePage(from.folder);
    folder.pathString = from.folder.pathString;
    file.AssignFile(from.file);
}

bool ZovYPathSpecR::IsEqual(const ZovYPathSpecR& other) const {
    return folder.IsEqual(other.folder) && file.IsEqualFile(other.file);
}

bool ZovYPathSpecR::IsSet() const { return file.IsSet(); }

ZovZString ZovYPathSpecR::GetPath(int maxLen) const {
    const ZovZString f = file.GetPath(maxLen);
    int folderLen = -1;
    if (maxLen >= 0) {
        const int rest = maxLen - f.GetLength();
        folderLen = rest > 1 ? rest - 1 : 0;
    }
    // Without a folder the file stands alone: a leading '\' would name the drive's root.
    if (folderLen == 0 || !folder.IsSet())
        return f;
    ZovZString result = folder.GetPath(folderLen);
    result += '\\';
    ZovYAppendText(result, f);
    return result;
}

INT16S ZovYPathSpecR::SetString(const char* text) { return SetPath(text); }

INT16S ZovYPathSpecR::GetString(ZovZString& out) const {
    out = folder.GetPathString();
    ZovYAppendText(out, file.GetFileName());
    return 0;
}

INT16S ZovYPathSpecR::SetPath(CStringW path) {
    ZovZString text;
    INT16S status = 0;
    ZovYCStringWToString(text, path, codePage, &status);
    if (status != 0)
        return status;
    return SetPath(text.GetString());
}

INT16S ZovYPathSpecR::SetPath(const char* path) {
    ZovZString text(nullptr, 0, codePage);
    ZovYSetInternalPath(text, path);
    const int slash = text.ReverseFind('/');
    if (slash < 0)
        return file.SetFileName(text);
    INT16S status = file.SetFileName(text.Mid(slash + 1));
    if (status == 0)
        status = folder.SetPath(text.Left(slash + 1));
    return status;
}

ZovYPathSpecFile ZovYPathSpecR::GetFile() const { return file; }

ZovYPathSpecDirR ZovYPathSpecR::GetDirR() const { return folder; }
