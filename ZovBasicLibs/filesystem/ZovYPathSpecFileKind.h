// The extension of a file name, dot included, with a cached kind code: which kind of image or
// document file the extension stands for. A plain value with a code page (no reference count).
#pragma once
#include "ZovYPathSpecBase.h"
#include "ZovZString.h"

class ZovYPathSpecFileKind : public ZovYPathSpecBasicFunctions, public ZovYPathSpecUnicode {
public:
    // Process default code page, no extension, kind -1.
    ZovYPathSpecFileKind();
    // As the default, then SetExt(ext).
    explicit ZovYPathSpecFileKind(const char* ext);
    // The process default code page (not the source's); the source's extension, tag and kind.
    ZovYPathSpecFileKind(const ZovYPathSpecFileKind& other);
    ZovYPathSpecFileKind& operator=(const ZovYPathSpecFileKind&) = delete;
    ~ZovYPathSpecFileKind() override;

    // The extension (text and tag) and kind of from; the code page stays.
    virtual void Assign(const ZovYPathSpecFileKind& from);
    // The extensions compared without ASCII case; kinds and code pages play no part.
    virtual bool IsEqual(const ZovYPathSpecFileKind& other) const;
    virtual bool IsNotEqual(const ZovYPathSpecFileKind& other) const;
    // The extension in Windows form, tagged with the object's code page, cut to maxLen bytes when
    // maxLen >= 0.
    virtual ZovZString GetPath(int maxLen) const;
    virtual INT16S SetString(const char* text);
    virtual INT16S GetString(ZovZString& out) const;
    // The text becomes the extension unchanged (NULL empties), tagged with the object's code page;
    // the kind becomes -1. Returns 0.
    virtual INT16S SetExt(const char* ext);
    virtual ZovZString GetExt() const;
    virtual INT16S Clear();
    // ASCII letters only; the kind stays.
    virtual void MakeUpper();
    virtual void MakeLower();
    // The kind code of the extension by the built-in table: 0 for no extension, 0xFFFFFFFF for one
    // that is not in the table. Stores nothing.
    virtual INT32U Classify() const;
    virtual INT16S SetKind(INT32U kind);
    // The kind last stored by SetKind; 0xFFFFFFFF when none is.
    virtual INT32U GetKind() const;

    ZovZString extension;
    INT32S kind;
};
