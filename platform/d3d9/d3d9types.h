// Types, states and result codes of the Direct3D 9 API, as far as the saver uses them.
// Values are the published ones, so stored data and traces mean the same as on Windows.
#pragma once

#include "platform/wintypes.h"

// ---- Colours, vectors, matrices -----------------------------------------------------------------

using D3DCOLOR = DWORD;  // 0xAARRGGBB

// Each channel is cut to its low 8 bits before the shift, so a value out of range wraps instead of
// spilling into its neighbour: 256 becomes 0. For example (255, 18, 52, 86) gives 0xFF123456.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr D3DCOLOR D3DCOLOR_XRGB(DWORD r, DWORD g, DWORD b) { return D3DCOLOR_ARGB(0xFF, r, g, b); }

// Floats run r, g, b, a, whereas a packed D3DCOLOR lies in little-endian memory as B, G, R, A, so
// neither can be copied over the other.
struct D3DCOLORVALUE {
  float r, g, b, a;
};

struct D3DVECTOR {
  float x, y, z;
};

// Row vectors: a point p becomes p x M; the translation sits in row 3.
struct D3DMATRIX {
  // Both views share the same 16 floats: _41 is m[3][0], so the translation is m[3][0] to m[3][2].
  // UploadMatrix4 passes the address of m[0][0] and relies on the rows following each other
  // without gaps.
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

// ---- Materials and lights
// -------------------------------------------------------------------------

struct D3DMATERIAL9 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

// The numbering starts at 1, so a zero-filled D3DLIGHT9 holds no valid type until one is set.
enum D3DLIGHTTYPE : DWORD {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT9 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  // The three factors form the divisor A0 + A1*d + A2*d*d at distance d. With 0, 0, 1 a light at
  // distance 2 gives a quarter of its strength; all three zero would divide by zero.
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};

// ---- Device creation
// ------------------------------------------------------------------------------

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

enum D3DDEVTYPE : DWORD {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_SW = 3,
  D3DDEVTYPE_NULLREF = 4,
};

constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;

// Names list the channels from the highest bits down. The two 32-bit colour formats differ just in
// the top byte, which SetTexelSwizzle makes read as one for X8.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_D16 = 80,
};

enum D3DSWAPEFFECT : DWORD {
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
};

enum D3DMULTISAMPLE_TYPE : DWORD {
  D3DMULTISAMPLE_NONE = 0,
};

constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x00000001;
// The top bit is set, so the value needs an unsigned type; a signed comparison would order it
// below the other intervals.
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Zero-filling gives usable defaults for several fields (unknown format, no multisampling, default
// interval) but not for SwapEffect, whose values start at 1. AutoDepthStencilFormat counts when
// EnableAutoDepthStencil is set.
struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

// Texture capability bits.
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
// Read together with the POW2 bit: both set means other sizes work under conditions, such as
// clamped addressing and no mipmaps.
constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;

// The capabilities the saver reads; the real structure has many more fields.
struct D3DCAPS9 {
  // With fields left out, offsets and size differ from the system structure, so fill it field by
  // field and never by copying raw bytes.
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD TextureCaps;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxActiveLights;
};

// ---- Resources
// ------------------------------------------------------------------------------------

enum D3DPOOL : DWORD {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;

// The codes are joined with |, but the vertex keeps a fixed order: position, normal, diffuse,
// texture coordinates. XYZ | NORMAL | TEX1 is 0x112 and takes 12 + 12 + 8 = 32 bytes.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_TEX1 = 0x100;

constexpr DWORD D3DLOCK_READONLY = 0x00000010;
constexpr DWORD D3DLOCK_DISCARD = 0x00002000;

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, which may exceed the pixels' own width. With 4-byte pixels and
  // a pitch of 1024, pixel (3, 2) starts at 2 * 1024 + 3 * 4 = 2060.
  INT Pitch;
  void* pBits;
};

struct D3DVIEWPORT9 {
  DWORD X;
  DWORD Y;
  DWORD Width;
  DWORD Height;
  float MinZ;
  float MaxZ;
};

// Draw calls count primitives, not vertices: two triangles need 6 vertices as a list but 4 as a
// strip or fan.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  // Far from the other two, so a table indexed by the raw value would need 257 entries.
  D3DTS_WORLD = 256,
};

constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;
constexpr DWORD D3DCLEAR_STENCIL = 0x00000004;

// ---- Render states
// --------------------------------------------------------------------------------

enum D3DRENDERSTATETYPE : DWORD {
  // The numbers are sparse; a table indexed directly by those listed here needs at least 172
  // entries.
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_COLORVERTEX = 141,
  D3DRS_LOCALVIEWER = 142,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_BLENDOP = 171,
};

enum D3DZBUFFERTYPE : DWORD {
  D3DZB_FALSE = 0,
  D3DZB_TRUE = 1,
};

// Names the winding that is thrown away, not the one that is the front; ApplyCullMode therefore
// sets the opposite winding as GL's front face.
enum D3DCULL : DWORD {
  D3DCULL_NONE = 1,
  D3DCULL_CW = 2,
  D3DCULL_CCW = 3,
};

// The order matches GL's comparison constants, so GL_NEVER + (value - 1) gives the counterpart.
enum D3DCMPFUNC : DWORD {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

// Factors for source and destination before the two are combined. SRCALPHA with INVSRCALPHA at
// alpha 0.25 mixes a quarter of the new colour with three quarters of the old.
enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
};

enum D3DBLENDOP : DWORD {
  D3DBLENDOP_ADD = 1,
};

// ---- Texture stages and samplers
// ------------------------------------------------------------------

enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
};

enum D3DTEXTUREOP : DWORD {
  // As a stage's colour operation this also ends the chain, so later stages have no effect.
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
};

// Texture argument sources.
constexpr DWORD D3DTA_DIFFUSE = 0x00000000;
// The result of the stage before; at stage 0 it is the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x00000001;
constexpr DWORD D3DTA_TEXTURE = 0x00000002;

enum D3DSAMPLERSTATETYPE : DWORD {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
};

enum D3DTEXTUREFILTERTYPE : DWORD {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
};

// A coordinate of 1.25 reads at 0.25 when wrapped, 0.75 when mirrored and at the edge when
// clamped.
enum D3DTEXTUREADDRESS : DWORD {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
};

// ---- Result codes
// ---------------------------------------------------------------------------------

constexpr HRESULT D3D_OK = 0;
// The top bit marks failure and makes the signed HRESULT negative, hence the cast from an unsigned
// literal; D3D_OK is zero.
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
