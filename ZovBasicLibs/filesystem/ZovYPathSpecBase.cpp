#include "ZovYPathSpecBase.h"

// Constant-initialised, so it holds its value before any global constructor runs.
INT32U ZovYPathSpecDefaultCodePage = 0xFFFFFFFFu;

ZovYPathSpecUnicode::~ZovYPathSpecUnicode() {}

INT32U ZovYPathSpecUnicode::CopyCodePage(const ZovYPathSpecUnicode& from) {
    codePage = from.codePage;
    return codePage;
}

ZovYPathSpecBase::~ZovYPathSpecBase() {}

INT32U ZovYPathSpecBase::CopyCodePage(const ZovYPathSpecBase& from) {
    return ZovYPathSpecUnicode::CopyCodePage(from);
}
