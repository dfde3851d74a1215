// The framework's growable array of strings, indexed from 0.
#pragma once
#include <vector>
#include "CString.h"

class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    // Appends; returns the new element's index.
    int Add(const CString& item);
    const CString& GetAt(int index) const { return m_items.at(static_cast<size_t>(index)); }
    CString& operator[](int index) { return m_items.at(static_cast<size_t>(index)); }
    const CString& operator[](int index) const { return GetAt(index); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<CString> m_items;
};
