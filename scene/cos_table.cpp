// The cosine table and the title's alpha for each phase, written out as the original computed
// them in x87 extended precision (long double with a 64-bit mantissa), each cosine rounded once
// to double. Computing them when the program starts would make them depend on the processor:
// where long double has 113 bits (ARM64, WebAssembly) or is plain double, the entries a quarter
// and three quarters round come out with other signs, and the title's alpha at phase 192 is 126
// instead of 127. A test recomputes both tables where long double is x87's.
#include "scene/cos_table.h"

namespace zarvel {
namespace {

// The tables keep four and sixteen entries a line.
// clang-format off

// cos(2 pi i / 256), i = 0 .. 255, as hexadecimal floating-point literals (exact).
constexpr std::array<double, 256> kCosines = {
    0x1p+0, 0x1.ffd886084cd0dp-1, 0x1.ff621e3796d7ep-1, 0x1.fe9cdad01883ap-1,
    0x1.fd88da3d12526p-1, 0x1.fc26470e19fd3p-1, 0x1.fa7557f08a517p-1, 0x1.f8764fa714ba9p-1,
    0x1.f6297cff75cbp-1, 0x1.f38f3ac64e589p-1, 0x1.f0a7efb9230d7p-1, 0x1.ed740e7684963p-1,
    0x1.e9f4156c62ddap-1, 0x1.e6288ec48e112p-1, 0x1.e212104f686e5p-1, 0x1.ddb13b6ccc23cp-1,
    0x1.d906bcf328d46p-1, 0x1.d4134d14dc93ap-1, 0x1.ced7af43cc773p-1, 0x1.c954b213411f5p-1,
    0x1.c38b2f180bdb1p-1, 0x1.bd7c0ac6f952ap-1, 0x1.b728345196e3ep-1, 0x1.b090a581502p-1,
    0x1.a9b66290ea1a3p-1, 0x1.a29a7a0462782p-1, 0x1.9b3e047f38741p-1, 0x1.93a22499263fbp-1,
    0x1.8bc806b151741p-1, 0x1.83b0e0bff976ep-1, 0x1.7b5df226aafafp-1, 0x1.72d0837efff96p-1,
    0x1.6a09e667f3bcdp-1, 0x1.610b7551d2cdfp-1, 0x1.57d69348cecap-1, 0x1.4e6cabbe3e5e9p-1,
    0x1.44cf325091dd6p-1, 0x1.3affa292050b9p-1, 0x1.30ff7fce17035p-1, 0x1.26d054cdd12dfp-1,
    0x1.1c73b39ae68c8p-1, 0x1.11eb3541b4b23p-1, 0x1.073879922ffeep-1, 0x1.f8ba4dbf89abap-2,
    0x1.e2b5d3806f63bp-2, 0x1.cc66e9931c45ep-2, 0x1.b5d1009e15ccp-2, 0x1.9ef7943a8ed8ap-2,
    0x1.87de2a6aea963p-2, 0x1.7088530fa459fp-2, 0x1.58f9a75ab1fddp-2, 0x1.4135c94176601p-2,
    0x1.294062ed59f06p-2, 0x1.111d262b1f677p-2, 0x1.f19f97b215f1bp-3, 0x1.c0b826a7e4f63p-3,
    0x1.8f8b83c69a60bp-3, 0x1.5e214448b3fc6p-3, 0x1.2c8106e8e613ap-3, 0x1.f564e56a9730ep-4,
    0x1.917a6bc29b42cp-4, 0x1.2d52092ce19f6p-4, 0x1.91f65f10dd814p-5, 0x1.92155f7a3667ep-6,
    -0x1.d9cceba3f91f2p-66, -0x1.92155f7a3667ep-6, -0x1.91f65f10dd814p-5, -0x1.2d52092ce19f6p-4,
    -0x1.917a6bc29b42cp-4, -0x1.f564e56a9730ep-4, -0x1.2c8106e8e613ap-3, -0x1.5e214448b3fc6p-3,
    -0x1.8f8b83c69a60bp-3, -0x1.c0b826a7e4f63p-3, -0x1.f19f97b215f1bp-3, -0x1.111d262b1f677p-2,
    -0x1.294062ed59f06p-2, -0x1.4135c94176601p-2, -0x1.58f9a75ab1fddp-2, -0x1.7088530fa459fp-2,
    -0x1.87de2a6aea963p-2, -0x1.9ef7943a8ed8ap-2, -0x1.b5d1009e15ccp-2, -0x1.cc66e9931c45ep-2,
    -0x1.e2b5d3806f63bp-2, -0x1.f8ba4dbf89abap-2, -0x1.073879922ffeep-1, -0x1.11eb3541b4b23p-1,
    -0x1.1c73b39ae68c8p-1, -0x1.26d054cdd12dfp-1, -0x1.30ff7fce17035p-1, -0x1.3affa292050b9p-1,
    -0x1.44cf325091dd6p-1, -0x1.4e6cabbe3e5e9p-1, -0x1.57d69348cecap-1, -0x1.610b7551d2cdfp-1,
    -0x1.6a09e667f3bcdp-1, -0x1.72d0837efff96p-1, -0x1.7b5df226aafafp-1, -0x1.83b0e0bff976ep-1,
    -0x1.8bc806b151741p-1, -0x1.93a22499263fbp-1, -0x1.9b3e047f38741p-1, -0x1.a29a7a0462782p-1,
    -0x1.a9b66290ea1a3p-1, -0x1.b090a581502p-1, -0x1.b728345196e3ep-1, -0x1.bd7c0ac6f952ap-1,
    -0x1.c38b2f180bdb1p-1, -0x1.c954b213411f5p-1, -0x1.ced7af43cc773p-1, -0x1.d4134d14dc93ap-1,
    -0x1.d906bcf328d46p-1, -0x1.ddb13b6ccc23cp-1, -0x1.e212104f686e5p-1, -0x1.e6288ec48e112p-1,
    -0x1.e9f4156c62ddap-1, -0x1.ed740e7684963p-1, -0x1.f0a7efb9230d7p-1, -0x1.f38f3ac64e589p-1,
    -0x1.f6297cff75cbp-1, -0x1.f8764fa714ba9p-1, -0x1.fa7557f08a517p-1, -0x1.fc26470e19fd3p-1,
    -0x1.fd88da3d12526p-1, -0x1.fe9cdad01883ap-1, -0x1.ff621e3796d7ep-1, -0x1.ffd886084cd0dp-1,
    -0x1p+0, -0x1.ffd886084cd0dp-1, -0x1.ff621e3796d7ep-1, -0x1.fe9cdad01883ap-1,
    -0x1.fd88da3d12526p-1, -0x1.fc26470e19fd3p-1, -0x1.fa7557f08a517p-1, -0x1.f8764fa714ba9p-1,
    -0x1.f6297cff75cbp-1, -0x1.f38f3ac64e589p-1, -0x1.f0a7efb9230d7p-1, -0x1.ed740e7684963p-1,
    -0x1.e9f4156c62ddap-1, -0x1.e6288ec48e112p-1, -0x1.e212104f686e5p-1, -0x1.ddb13b6ccc23cp-1,
    -0x1.d906bcf328d46p-1, -0x1.d4134d14dc93ap-1, -0x1.ced7af43cc773p-1, -0x1.c954b213411f5p-1,
    -0x1.c38b2f180bdb1p-1, -0x1.bd7c0ac6f952ap-1, -0x1.b728345196e3ep-1, -0x1.b090a581502p-1,
    -0x1.a9b66290ea1a3p-1, -0x1.a29a7a0462782p-1, -0x1.9b3e047f38741p-1, -0x1.93a22499263fbp-1,
    -0x1.8bc806b151741p-1, -0x1.83b0e0bff976ep-1, -0x1.7b5df226aafafp-1, -0x1.72d0837efff96p-1,
    -0x1.6a09e667f3bcdp-1, -0x1.610b7551d2cdfp-1, -0x1.57d69348cecap-1, -0x1.4e6cabbe3e5e9p-1,
    -0x1.44cf325091dd6p-1, -0x1.3affa292050b9p-1, -0x1.30ff7fce17035p-1, -0x1.26d054cdd12dfp-1,
    -0x1.1c73b39ae68c8p-1, -0x1.11eb3541b4b23p-1, -0x1.073879922ffeep-1, -0x1.f8ba4dbf89abap-2,
    -0x1.e2b5d3806f63bp-2, -0x1.cc66e9931c45ep-2, -0x1.b5d1009e15ccp-2, -0x1.9ef7943a8ed8ap-2,
    -0x1.87de2a6aea963p-2, -0x1.7088530fa459fp-2, -0x1.58f9a75ab1fddp-2, -0x1.4135c94176601p-2,
    -0x1.294062ed59f06p-2, -0x1.111d262b1f677p-2, -0x1.f19f97b215f1bp-3, -0x1.c0b826a7e4f63p-3,
    -0x1.8f8b83c69a60bp-3, -0x1.5e214448b3fc6p-3, -0x1.2c8106e8e613ap-3, -0x1.f564e56a9730ep-4,
    -0x1.917a6bc29b42cp-4, -0x1.2d52092ce19f6p-4, -0x1.91f65f10dd814p-5, -0x1.92155f7a3667ep-6,
    0x1.b1acd85d7d6bbp-63, 0x1.92155f7a3667ep-6, 0x1.91f65f10dd814p-5, 0x1.2d52092ce19f6p-4,
    0x1.917a6bc29b42cp-4, 0x1.f564e56a9730ep-4, 0x1.2c8106e8e613ap-3, 0x1.5e214448b3fc6p-3,
    0x1.8f8b83c69a60bp-3, 0x1.c0b826a7e4f63p-3, 0x1.f19f97b215f1bp-3, 0x1.111d262b1f677p-2,
    0x1.294062ed59f06p-2, 0x1.4135c94176601p-2, 0x1.58f9a75ab1fddp-2, 0x1.7088530fa459fp-2,
    0x1.87de2a6aea963p-2, 0x1.9ef7943a8ed8ap-2, 0x1.b5d1009e15ccp-2, 0x1.cc66e9931c45ep-2,
    0x1.e2b5d3806f63bp-2, 0x1.f8ba4dbf89abap-2, 0x1.073879922ffeep-1, 0x1.11eb3541b4b23p-1,
    0x1.1c73b39ae68c8p-1, 0x1.26d054cdd12dfp-1, 0x1.30ff7fce17035p-1, 0x1.3affa292050b9p-1,
    0x1.44cf325091dd6p-1, 0x1.4e6cabbe3e5e9p-1, 0x1.57d69348cecap-1, 0x1.610b7551d2cdfp-1,
    0x1.6a09e667f3bcdp-1, 0x1.72d0837efff96p-1, 0x1.7b5df226aafafp-1, 0x1.83b0e0bff976ep-1,
    0x1.8bc806b151741p-1, 0x1.93a22499263fbp-1, 0x1.9b3e047f38741p-1, 0x1.a29a7a0462782p-1,
    0x1.a9b66290ea1a3p-1, 0x1.b090a581502p-1, 0x1.b728345196e3ep-1, 0x1.bd7c0ac6f952ap-1,
    0x1.c38b2f180bdb1p-1, 0x1.c954b213411f5p-1, 0x1.ced7af43cc773p-1, 0x1.d4134d14dc93ap-1,
    0x1.d906bcf328d46p-1, 0x1.ddb13b6ccc23cp-1, 0x1.e212104f686e5p-1, 0x1.e6288ec48e112p-1,
    0x1.e9f4156c62ddap-1, 0x1.ed740e7684963p-1, 0x1.f0a7efb9230d7p-1, 0x1.f38f3ac64e589p-1,
    0x1.f6297cff75cbp-1, 0x1.f8764fa714ba9p-1, 0x1.fa7557f08a517p-1, 0x1.fc26470e19fd3p-1,
    0x1.fd88da3d12526p-1, 0x1.fe9cdad01883ap-1, 0x1.ff621e3796d7ep-1, 0x1.ffd886084cd0dp-1
};

// CosTable[phase] * 110 + 127 in extended precision, truncated toward zero.
constexpr std::array<std::uint8_t, 256> kTitleAlphas = {
    237, 236, 236, 236, 236, 236, 235, 235, 234, 234, 233, 233, 232, 231, 230, 229,
    228, 227, 226, 225, 224, 222, 221, 219, 218, 216, 215, 213, 212, 210, 208, 206,
    204, 202, 200, 198, 196, 194, 192, 190, 188, 185, 183, 181, 178, 176, 174, 171,
    169, 166, 164, 161, 158, 156, 153, 151, 148, 145, 143, 140, 137, 135, 132, 129,
    127, 124, 121, 118, 116, 113, 110, 108, 105, 102, 100, 97, 95, 92, 89, 87,
    84, 82, 79, 77, 75, 72, 70, 68, 65, 63, 61, 59, 57, 55, 53, 51,
    49, 47, 45, 43, 41, 40, 38, 37, 35, 34, 32, 31, 29, 28, 27, 26,
    25, 24, 23, 22, 21, 20, 20, 19, 19, 18, 18, 17, 17, 17, 17, 17,
    17, 17, 17, 17, 17, 17, 18, 18, 19, 19, 20, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 31, 32, 34, 35, 37, 38, 40, 41, 43, 45, 47,
    49, 51, 53, 55, 57, 59, 61, 63, 65, 68, 70, 72, 75, 77, 79, 82,
    84, 87, 89, 92, 95, 97, 100, 102, 105, 108, 110, 113, 116, 118, 121, 124,
    127, 129, 132, 135, 137, 140, 143, 145, 148, 151, 153, 156, 158, 161, 164, 166,
    169, 171, 174, 176, 178, 181, 183, 185, 188, 190, 192, 194, 196, 198, 200, 202,
    204, 206, 208, 210, 212, 213, 215, 216, 218, 219, 221, 222, 224, 225, 226, 227,
    228, 229, 230, 231, 232, 233, 233, 234, 234, 235, 235, 236, 236, 236, 236, 236
};

// clang-format on

}  // namespace

// Copied from a constexpr array, so the table is constant-initialised and already filled when
// other files' static initialisers run. The extern declaration in the header gives this const
// object external linkage; without it the name would be local to this file. The length must stay
// 256, because sine_of wraps its index with & 0xFF. For k = 32 it reads entry (32 + 192) & 0xFF =
// 224, about 0.7071, so the title's ripple of amplitude 7 moves that row by 4.95, rounded to 5
// pixels. For k = 64 the index wraps to entry 0, exactly 1, the full 7 pixels.
const std::array<double, 256> CosTable = kCosines;

// A plain lookup that needs no range check, since a std::uint8_t index cannot pass the table's
// last entry, 255. The alphas are stored apart from CosTable, so a change to one table does not
// reach the other. Truncation makes the fade uneven around 127: at phase 63 the cosine is about
// 0.0245, giving 129.70 and so 129, while at phase 65 it is -0.0245, giving 124.30 and so 124. As
// the results stay within 17 to 237, draw_wave_alpha never meets its cut-offs at 0 and 255 through
// the title: it blends on every format but the indexed one.
int title_alpha(std::uint8_t phase) { return kTitleAlphas[phase]; }

}  // namespace zarvel
