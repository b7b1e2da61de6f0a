/*
 * Holds the scene's device states in tables that serve two uses. SetSceneStates and
 * SetFadeStageStates send them to the device, while CSceneStatesChanged lets one draw depart from
 * them and then returns to them. It never reads the device's old values: it notes only which
 * states were changed and looks up their values again in Restore. A state must therefore be in a
 * table before it can be changed this way, except alpha blending, whose value comes from the
 * constructor.
 */
#include "SceneStates.h"

#include <cassert>
#include <cstddef>

namespace {

struct TState {
  SceneStates group;
  D3DRENDERSTATETYPE state;
  DWORD value;
};
// Each state stands here once; were one listed in two groups, Restore would put back the later
// row's value.
constexpr TState kRenderStates[] = {
    {SceneStates::DepthAndFaces, D3DRS_ZENABLE, D3DZB_TRUE},
    {SceneStates::DepthAndFaces, D3DRS_CULLMODE, D3DCULL_CCW},
    {SceneStates::DepthAndFaces, D3DRS_SPECULARENABLE, TRUE},
    {SceneStates::Light, D3DRS_LIGHTING, TRUE},
    {SceneStates::Light, D3DRS_AMBIENT, 0x00555555},
    {SceneStates::Blend, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {SceneStates::Blend, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
};

struct TStage {
  D3DTEXTURESTAGESTATETYPE type;
  DWORD value;
};
constexpr TStage kFadeStage[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE},    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_DIFFUSE},    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
    {D3DTSS_ALPHAARG1, D3DTA_DIFFUSE},
};
struct TSampler {
  D3DSAMPLERSTATETYPE type;
  DWORD value;
};
constexpr TSampler kFadeSampler[] = {{D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                     {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};

// Serves the stage and the sampler tables alike, as both name their key type; null means the scene
// does not set that state.
template <typename Entry, size_t N, typename Type>
const Entry* Find(const Entry (&table)[N], Type type) {
  for (const Entry& entry : table)
    if (entry.type == type) return &entry;
  return nullptr;
}

}  // namespace

void SetSceneStates(IDirect3DDevice9& device, SceneStates group) {
  for (const TState& s : kRenderStates)
    if (s.group == group) device.SetRenderState(s.state, s.value);
}

void SetFadeStageStates(IDirect3DDevice9& device) {
  for (const TStage& s : kFadeStage) device.SetTextureStageState(0, s.type, s.value);
  for (const TSampler& s : kFadeSampler) device.SetSamplerState(0, s.type, s.value);
}

// A state changed twice takes one slot, since what goes back does not depend on the values in
// between.
void CSceneStatesChanged::Note(Kind kind, DWORD type) {
  for (int i = 0; i < m_nChanges; ++i)
    if (m_changes[i].kind == kind && m_changes[i].type == type) return;
  assert(m_nChanges < kMaxChanges);
  if (m_nChanges < kMaxChanges) m_changes[m_nChanges++] = {kind, type};
}

void CSceneStatesChanged::RenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // Alpha blending has no row because its value varies from frame to frame, so it is let through
  // by name.
  bool known = state == D3DRS_ALPHABLENDENABLE;
  for (const TState& s : kRenderStates) known = known || s.state == state;
  assert(known && "a state the scene does not set has no value to put back");
  if (known) Note(Kind::Render, state);
  m_device.SetRenderState(state, value);
}

void CSceneStatesChanged::StageState(D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  assert(Find(kFadeStage, type));
  if (Find(kFadeStage, type)) Note(Kind::Stage, type);
  m_device.SetTextureStageState(0, type, value);
}

void CSceneStatesChanged::SamplerState(D3DSAMPLERSTATETYPE type, DWORD value) {
  assert(Find(kFadeSampler, type));
  if (Find(kFadeSampler, type)) Note(Kind::Sampler, type);
  m_device.SetSamplerState(0, type, value);
}

// Empties the list as it goes, so the destructor's call after an explicit one does nothing.
void CSceneStatesChanged::Restore() {
  while (m_nChanges > 0) {
    const TChange& c = m_changes[--m_nChanges];
    switch (c.kind) {
      case Kind::Render: {
        const auto state = static_cast<D3DRENDERSTATETYPE>(c.type);
        // Only alpha blending finds no row below and keeps this value; D3DRS_ZENABLE, for example,
        // ends as D3DZB_TRUE.
        DWORD value = m_bBlending;
        for (const TState& s : kRenderStates)
          if (s.state == state) value = s.value;
        m_device.SetRenderState(state, value);
        break;
      }
      case Kind::Stage: {
        const auto type = static_cast<D3DTEXTURESTAGESTATETYPE>(c.type);
        // Find cannot return null here, because StageState notes only types it has found in the
        // table; SamplerState does the same for its own.
        m_device.SetTextureStageState(0, type, Find(kFadeStage, type)->value);
        break;
      }
      case Kind::Sampler: {
        const auto type = static_cast<D3DSAMPLERSTATETYPE>(c.type);
        m_device.SetSamplerState(0, type, Find(kFadeSampler, type)->value);
        break;
      }
    }
  }
}
