#include "ZovYPathRecord.h"
#include <cstring>
#include "ZovYPathSpecA.h"
#include "ZovYPathSpecDirA.h"
#include "ZovYshShellItemIDList.h"

ZovZString ZovYRecordLengthDigit(int value) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (value < 0 || value > 35)
        return ZovZString(nullptr, 0, kZovZCodePageDefault);
    return ZovZString(kDigits + value, 1, kZovZCodePageDefault);
}

ZovZString ZovYEncodeRecord(char type, const ZovZString& payload) {
    ZovZString record(nullptr, 0, payload.codePage);
    const int n = payload.GetLength();
    if (n < 1 || n > kZovYRecordMaxPayload)
        return record;
    record += type;
    record += ZovYRecordLengthDigit(n >> 8).GetString();
    record += ZovZString(static_cast<unsigned char>((n >> 4) & 15), payload.codePage).GetString();
    record += ZovZString(static_cast<unsigned char>(n & 15), payload.codePage).GetString();
    record += payload.GetString();
    return record;
}

INT8U ZovYRecordDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<INT8U>(c - '0');
    if (c >= 'A' && c <= 'Z')
        return static_cast<INT8U>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z')
        return static_cast<INT8U>(c - 'a' + 10);
    return 255;
}

INT16S ZovYAppendRecord(ZovZString& text, char type, const ZovZString& payload) {
    ZovZString converted(nullptr, 0, text.codePage);
    if (payload.codePage != text.codePage) {
        const INT16S status = converted.SetConverted(text.codePage, payload.GetString(), payload.codePage, true);
        if (status != 0)
            return status < 0 ? status : -1;
    } else {
        converted = payload;
    }
    const ZovZString record = ZovYEncodeRecord(type, converted);
    if (record.IsEmpty())
        return -1;
    text += record.GetString();
    return 0;
}

INT16S ZovYReadRecord(const char* text, size_t textLength, size_t* pos, ZovYRecordView* record) {
    const size_t at = *pos;
    if (at >= textLength)
        return -1;
    const char type = text[at];
    if (type != kZovYRecordPath && type != kZovYRecordIDList)
        return -1;
    const size_t left = textLength - at;
    if (left < 4)
        return -1;  // the length digits are not all there
    const size_t n = static_cast<size_t>(ZovYRecordDigitValue(text[at + 1])) * 256 +
                     static_cast<size_t>(ZovYRecordDigitValue(text[at + 2])) * 16 +
                     ZovYRecordDigitValue(text[at + 3]);
    if (left - 4 < n)
        return -1;  // the payload runs past the end of the text
    record->type = type;
    record->payload = text + at + 4;
    record->length = static_cast<int>(n);
    *pos = at + 4 + n;
    return 0;
}

// The folder's and the file path's writers and readers of the record text.

namespace {
// The list that a '1' payload encodes, owned by the caller; NULL for a text that is no well-formed
// list (taking the desktop for it would turn a damaged record into a folder nobody named).
ZovYshShellItemIDList* IDListFromPayload(const ZovZString& payload) {
    ZovYshShellItemIDList decoded;
    if (decoded.SetHex(payload.GetString()) != 0)
        return nullptr;
    ZovYshShellItemIDList* copy = new ZovYshShellItemIDList(decoded);
    if (copy->GetIDList() == nullptr) {
        delete copy;
        return nullptr;
    }
    return copy;
}

INT16S AppendIDListRecord(ZovZString& text, const ZovYshShellItemIDList* list) {
    if (list == nullptr || list->GetIDList() == nullptr)
        return 0;
    ZovZString hex;
    list->ToHex(hex);
    return ZovYAppendRecord(text, kZovYRecordIDList, hex);
}
}  // namespace

INT16S ZovYPathSpecDirA::GetString(ZovZString& out) const {
    ZovZString text(nullptr, 0, codePage);
    const ZovZString path = GetPathString();
    INT16S status = 0;
    if (!path.IsEmpty())
        status = ZovYAppendRecord(text, kZovYRecordPath, path);
    if (status == 0)
        status = AppendIDListRecord(text, idList.object);
    if (status != 0) {
        out = ZovZString(nullptr, 0, codePage);
        return -1;
    }
    out = text;
    return 0;
}

INT16S ZovYPathSpecDirA::SetString(const char* text) {
    Clear();
    if (text == nullptr || text[0] == '\0')
        return -1;
    const size_t length = std::strlen(text);
    size_t pos = 0;
    while (pos < length) {
        ZovYRecordView record;
        if (ZovYReadRecord(text, length, &pos, &record) != 0)
            return -1;
        const ZovZString payload(record.payload, record.length, codePage);
        if (record.type == kZovYRecordPath) {
            const INT16S status = SetPath(payload);
            if (status != 0)
                return status;
        } else {
            ZovYshShellItemIDList* list = IDListFromPayload(payload);
            if (list == nullptr)
                return -1;
            fullPath.Empty();
            linkTarget.Empty();
            idList.Reset(list);
        }
    }
    return 0;
}

ZovZString ZovYPathSpecA::GetDirString() const { return dir.GetPathString(); }

INT16S ZovYPathSpecA::GetString(ZovZString& out, bool encode) const {
    ZovZString path = GetDirString();
    INT16S status = path.Append(GetFileName());
    if (status == 0 && encode) {
        ZovZString text(nullptr, 0, codePage);
        if (!path.IsEmpty())
            status = ZovYAppendRecord(text, kZovYRecordPath, path);
        if (status == 0)
            status = AppendIDListRecord(text, idList.object);
        path = text;
    }
    if (status != 0) {
        out = ZovZString(nullptr, 0, codePage);
        return -1;
    }
    out = path;
    return 0;
}

INT16S ZovYPathSpecA::SetString(const char* text, bool encoded) {
    if (!encoded)
        return SetPath(text);
    Clear();
    if (text == nullptr || text[0] == '\0')
        return 0;
    const size_t length = std::strlen(text);
    size_t pos = 0;
    while (pos < length) {
        ZovYRecordView record;
        if (ZovYReadRecord(text, length, &pos, &record) != 0)
            return -1;
        const ZovZString payload(record.payload, record.length, codePage);
        if (record.type == kZovYRecordPath) {
            const INT16S status = SetPath(payload.GetString());
            if (status != 0)
                return status;
        } else {
            ZovYshShellItemIDList* list = IDListFromPayload(payload);
            if (list == nullptr)
                return -1;
            if (!list->IsFile()) {
                delete list;
                return -2;
            }
            fullPath.Empty();
            idList.Reset(list);
        }
    }
    return 0;
}

void ZovYPathSpecA::RefreshDirFromIDList() {
    fullPath.Empty();
    if (idList.object == nullptr)
        return;
    ZovYshShellItemIDList* parent = idList.object->GetParent();
    if (parent != nullptr) {
        dir.SetIDList(parent);
        delete parent;
    }
}
