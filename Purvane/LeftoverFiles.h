// Removal of what the editions' uninstallers leave in the product's folder: the files, sub-folders
// and wildcard patterns of a built-in table, then every folder that this leaves empty.
#pragma once
#include "CString.h"
#include "ProductFolder.h"
#include "ZovZTypes.h"

// One row of a leftover-file table: a sub-folder with its own table, or a file name or pattern
// (with * and ?) of the current folder. A table ends with a row whose name is NULL.
struct LeftoverFileEntry {
    const wchar_t* name;
    const LeftoverFileEntry* subTable;
};

// The product's own key below HKEY_LOCAL_MACHINE; its value "DIRECTORY" names the product's folder.
extern const wchar_t kProductKey[];
extern const LeftoverFileEntry kLeftoverFileTable[];


// True when the long name matches the pattern (* and ?, ignoring case). The file-system search
// also matches short 8.3 names, which this check leaves out.
bool LongNameMatches(const wchar_t* pattern, const wchar_t* name);

// Deletes the table's files and patterns below `folder`, recursing into the sub-folders that it
// names, and removes `folder` when it is empty afterwards. 0 when the folder was found empty and
// its removal attempted (or does not exist); otherwise the number of sub-folders that stayed, or 1
// when the folder itself still holds something. The folder's final path is taken once at the start
// and every deletion goes through the verified deletion against it: a folder that is itself a link
// (1), a linked sub-folder (it stays, and counts as kept), a linked file or a file whose name holds
// a separator (it stays) never leads a deletion outside the folder.
INT32U RemoveFilesByTable(const wchar_t* folder, const LeftoverFileEntry* table);

// Reads the product's folder from the registry and removes its leftover files. 1 when the folder
// was left empty and its removal attempted or does not exist, 0 otherwise (no key, a folder refused
// by CheckProductFolder, content kept).
int RemoveProductFiles();
