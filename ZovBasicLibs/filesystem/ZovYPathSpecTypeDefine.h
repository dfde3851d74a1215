// The type-definition bases of the path classes: no data and no virtual operations, only
// the common ancestry of the classes (and the names of the file-kind codes).
#pragma once
#include "ZovZTypes.h"

class ZovZStringTypeDefine {};

class ZovZUnicodeTypeDefine : public ZovZStringTypeDefine {};

class ZovZPathSpecTypeDefine {};

class ZovYPathSpecTypeDefine : public ZovZPathSpecTypeDefine {
public:
    // Kind codes of file extensions (ZovYPathSpecFileKind::Classify). Several extensions share
    // a code; each constant is named after the first extension of its code.
    static const INT32U kKindNoExtension = 0;
    static const INT32U kKindUnknown = 0xFFFFFFFFu;
    static const INT32U kKindTiff = 100;
    static const INT32U kKindJpeg = 101;
    static const INT32U kKindThumbnail = 102;
    static const INT32U kKindRaw = 110;
    static const INT32U kKindQuorivanRaw = 111;
    static const INT32U kKindDng = 120;
    static const INT32U kKindPsd = 150;
    static const INT32U kKindOrf = 222;
    static const INT32U kKindPef = 242;
    static const INT32U kKindNef = 212;
    static const INT32U kKindNrw = 213;
    static const INT32U kKindMrw = 232;
    static const INT32U kKindRaf = 252;
    static const INT32U kKindCrw = 202;
    static const INT32U kKindDcr = 272;
    static const INT32U kKindKdc = 273;
    static const INT32U kKindMef = 282;
    static const INT32U kKindPrv = 283;
    static const INT32U kKindErf = 302;
    static const INT32U kKindCr2 = 204;
    static const INT32U kKindQvd = 500;
    static const INT32U kKindQvt = 501;
    static const INT32U kKindQvj = 502;
    static const INT32U kKindQvo = 503;
    static const INT32U kKindQvi = 510;
    static const INT32U kKindSr2 = 322;
    static const INT32U kKindArw = 332;
    static const INT32U kKindX3f = 360;
    static const INT32U kKindMos = 370;
    static const INT32U kKindRw2 = 313;
    static const INT32U kKindRwl = 314;
    static const INT32U kKindSrw = 384;
};

class ZovYPathSpecBasicFunctions : public ZovYPathSpecTypeDefine {};
