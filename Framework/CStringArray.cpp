#include "CStringArray.h"

int CStringArray::Add(const CString& item) {
    m_items.push_back(item);
    return GetSize() - 1;
}
