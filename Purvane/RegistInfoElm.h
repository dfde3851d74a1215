// One product entry: from the installer's product list or from an uninstall entry.
#pragma once
#include "CString.h"
#include "ZovZTypes.h"

class CRegistInfoElm {
public:
    CRegistInfoElm(const wchar_t* code, const wchar_t* name, INT32U notInMsiFlag)
        : productCode(code), displayName(name), notInMsi(notInMsiFlag), remove(0) {}
    CRegistInfoElm(const CRegistInfoElm& other) = default;
    CRegistInfoElm& operator=(const CRegistInfoElm& other) = default;
    virtual ~CRegistInfoElm() {}

    CString productCode;  // braced code as the source gave it
    CString displayName;
    INT32U notInMsi;      // 0 when the installer lists the code and the maker's key has a subkey
    INT8U remove;         // 1 when the entry is to be removed
};
