// Whether a folder named from outside (the product key's "DIRECTORY") may be cleaned: the leftover
// step and the shortcut pass after the removal loop both act only on a folder that passes here.
#pragma once
#include "CString.h"
#include "ZovYVerifiedDelete.h"

// True when the text may name the product's folder: an absolute path on a drive ("X:\...") or a UNC
// share ("\\server\share\...") that names something below the root. The device forms "\\?\..." and
// "\\.\..." are refused whatever follow them: they can name a volume or share root in ways the
// other rules do not see, and the product's setup never writes them.
bool IsUsableProductFolder(const CString& folder);

enum class ProductFolderState {
    Usable,   // a plain folder below a root; its final path is given
    Missing,  // no folder there: nothing to clean
    Refused,  // the text is not usable, or the folder is itself a junction or link (whose target
              // would be cleaned in its place), a file, a root, or cannot be opened
};

// Checks the folder as it is on disk. For Usable, `verified` holds it, verified once here: every
// deletion in it is verified against it.
ProductFolderState CheckProductFolder(const CString& folder, ZovYVerifiedFolder& verified);
