#include "ZovYPathSpecFile.h"
#include "ZovYPathText.h"

ZovYPathSpecFile::ZovYPathSpecFile() {}

ZovYPathSpecFile::ZovYPathSpecFile(const ZovYPathSpecFile& other) : ZovYPathSpecString(other), extension(other.extension) {}

ZovYPathSpecFile::~ZovYPathSpecFile() {}

ZovZString ZovYPathSpecFile::GetPath(int maxLen) const {
    const ZovZString ext = extension.GetPath(maxLen);
    int nameLen = -1;
    if (maxLen > 0) {
        const int rest = maxLen - ext.GetLength();
        if (rest < 1)
            return ext;
        nameLen = rest;
    } else if (maxLen == 0) {
        nameLen = 0;
    }
    ZovZString result = ZovYPathSpecString::GetPath(nameLen);
    ZovYAppendText(result, ext);
    return result;
}

INT16S ZovYPathSpecFile::SetString(const char* text) { return SetFileName(text); }

INT16S ZovYPathSpecFile::GetString(ZovZString& out) const {
    out = GetFileName();
    return 0;
}

void ZovYPathSpecFile::AssignFile(const ZovYPathSpecFile& from) {
    Assign(from);
    extension.Assign(from.extension);
}

bool ZovYPathSpecFile::IsEqualFile(const ZovYPathSpecFile& other) const {
    return IsEqual(other) && extension.IsEqual(other.extension);
}

INT16S ZovYPathSpecFile::SetFileName(const ZovZString& fileName) {
    const int dot = fileName.ReverseFind('.');
    if (dot < 0) {
        const INT16S status = SetName(fileName);
        if (status == 0)
            ClearExt();
        return status;
    }
    if (fileName.codePage != codePage) {
        // A name that cannot be stored must leave the extension as it was, too.
        INT16S status = 0;
        fileName.Left(dot).ConvertCodePage(codePage, fileName.codePage, &status);
        if (status != 0)
            return status;
    }
    const ZovYPathSpecFileKind ext(fileName.GetString() + dot);  // the dot and what follows
    INT16S status = SetFileKind(ext);
    if (status == 0)
        status = SetName(fileName.Left(dot));
    return status;
}

INT16S ZovYPathSpecFile::SetFileName(const char* fileName) {
    const ZovZString text(fileName, 0x7FFFFFFF, codePage);
    return SetFileName(text);
}

INT16S ZovYPathSpecFile::SetName(const ZovZString& name) {
    if (name.codePage == codePage)
        return SetPathStringRaw(name.GetString());
    INT16S status = 0;
    const ZovZString converted = name.ConvertCodePage(codePage, name.codePage, &status);
    if (status != 0)
        return status;  // bytes of another code page are never stored under this one's tag
    return SetPathStringRaw(converted.GetString());
}

INT16S ZovYPathSpecFile::SetName(const char* name) { return SetPathStringRaw(name); }

ZovZString ZovYPathSpecFile::GetFileName() const {
    ZovZString result = GetName();
    ZovYAppendText(result, extension.extension);
    return result;
}

ZovZString ZovYPathSpecFile::GetName() const { return GetPathString(); }

INT16S ZovYPathSpecFile::SetFileKind(const ZovYPathSpecFileKind& fileKind) {
    extension.Assign(fileKind);
    return 0;
}

ZovYPathSpecFileKind ZovYPathSpecFile::GetFileKind() const { return ZovYPathSpecFileKind(extension); }

INT16S ZovYPathSpecFile::SetKind(INT32U kind) { return extension.SetKind(kind); }

INT32U ZovYPathSpecFile::GetKind() const { return extension.GetKind(); }

INT16S ZovYPathSpecFile::Clear() {
    SetPathString(nullptr);
    return ClearExt();
}

INT16S ZovYPathSpecFile::ClearExt() { return extension.Clear(); }

void ZovYPathSpecFile::MakeExtUpper() { extension.MakeUpper(); }

void ZovYPathSpecFile::MakeExtLower() { extension.MakeLower(); }

ZovYPathSpecFolder::~ZovYPathSpecFolder() {}

INT16S ZovYPathSpecFolder::SetFolderName(const char* name) {
    SetPathString(name);
    return 0;
}
