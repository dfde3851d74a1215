// Small path utilities on the framework's wide strings: a path split into a drive, folder parts and
// a final name, with parsing, joining and folding of "." and ".." parts; and three free functions on
// plain paths. Only the backslash separates components. Components are kept as the wide text they
// were given, so names in any script come back intact.
#pragma once
#include "CString.h"
#include "CStringArray.h"

class ZovYCStringPath {
public:
    // Parses text (a drive colon only as its second character) and normalises when asked.
    explicit ZovYCStringPath(const wchar_t* text = nullptr, bool normalize = false);
    ZovYCStringPath(const ZovYCStringPath& other);
    // A copy of base with relative joined onto it.
    ZovYCStringPath(const ZovYCStringPath& base, const ZovYCStringPath& relative);
    ZovYCStringPath& operator=(const ZovYCStringPath& other);

    // Parses text on top of the current state (no drive accepted): 1, or 0 when the text holds a
    // colon, the object then being left as it was.
    int Set(const wchar_t* text, bool normalize);
    // Joins the other path's parts and name onto this one.
    void Combine(const ZovYCStringPath& other);
    // Folds "." and ".." parts; a relative path is made absolute against ZovYCStringPathBase.
    void Normalize();
    // Adds what text holds to the current state: 1, or 0 when a colon stood elsewhere than at
    // driveIndex (that component is dropped and the parse goes on).
    int Parse(const wchar_t* text, int driveIndex);

    // A drive letter and colon, or "\\server"; empty for neither.
    CStringW drive;
    // Folder parts, each ending with '\'; a first part "\" alone marks a rooted path.
    CStringArray parts;
    // The final component; empty when the text ended with a separator.
    CStringW name;
    // Scratch text of Combine; not copied.
    CStringW joined;
};

// The process-wide base of relative paths; built empty and never assigned by the program.
extern ZovYCStringPath ZovYCStringPathBase;

// path without one trailing backslash; a drive root ("C:\" or "C:/") becomes "C:".
void ZovYNormalizeDir(CStringW& out, const wchar_t* path);
// Creates path and every missing parent; true when the folder exists afterwards by this call or
// before it (false also when another process made it in between).
bool ZovYCreateDirectoryTree(const wchar_t* path);
// The file-name part of path (a trailing backslash ignored), without its last extension when asked.
void ZovYFileNameOf(CStringW& out, CStringW path, bool cutExtension);
