// What every path object shares: the code page its narrow text is read in
// (ZovYPathSpecUnicode) and, for all but the file kind, a reference-counted base
// (ZovYPathSpecBase). New path objects take the process default path code page.
#pragma once
#include "ZovYPathSpecTypeDefine.h"
#include "ZovZObjContainer.h"
#include "ZovZTypes.h"

// The code page of path objects made from now on: 0xFFFFFFFF until the application's start-up
// sets it (to 65001) before it makes any path object. Nothing else writes it.
extern INT32U ZovYPathSpecDefaultCodePage;

class ZovYPathSpecUnicode : public ZovZUnicodeTypeDefine {
public:
    ZovYPathSpecUnicode() : codePage(ZovYPathSpecDefaultCodePage) {}
    explicit ZovYPathSpecUnicode(INT32U cp) : codePage(cp) {}
    ZovYPathSpecUnicode(const ZovYPathSpecUnicode&) = default;
    ZovYPathSpecUnicode& operator=(const ZovYPathSpecUnicode&) = default;
    virtual ~ZovYPathSpecUnicode();

    // from's code page becomes this object's; returns it.
    virtual INT32U CopyCodePage(const ZovYPathSpecUnicode& from);

    INT32U codePage;
};

class ZovYPathSpecBase : public ZovYPathSpecBasicFunctions, public ZovZObjContents, public ZovYPathSpecUnicode {
public:
    ZovYPathSpecBase() {}
    // The code page of the source; a fresh reference count and lock.
    ZovYPathSpecBase(const ZovYPathSpecBase& other) : ZovYPathSpecBasicFunctions(), ZovZObjContents(), ZovYPathSpecUnicode(other) {}
    ZovYPathSpecBase& operator=(const ZovYPathSpecBase&) = delete;
    ~ZovYPathSpecBase() override;

    using ZovYPathSpecUnicode::CopyCodePage;
    // from's code page becomes this object's; returns it.
    virtual INT32U CopyCodePage(const ZovYPathSpecBase& from);
};
