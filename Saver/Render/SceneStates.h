// The render states the scene draws its frame with, in one table: the scene sets them as its
// device starts, as its light is set and as an effect begins; the backdrop and the frame-rate
// readout, which draw with others, put the scene's values back from the same table.
// Depends on the device API.
#pragma once

#include "platform/d3d9/d3d9.h"

// The states of the scene, each group set at its own moment.
enum class SceneStates {
  DepthAndFaces,  // the device's start: depth-tested, back faces culled, specular on
  Light,          // the light's set-up: lit, with the scene's ambient colour
  Blend,          // an effect's first frame: how a fading pixel blends
};
void SetSceneStates(IDirect3DDevice9& device, SceneStates group);

// Stage 0 modulates the texture by the lit colour and takes its alpha from the lit colour alone,
// so the material alphas of the fades reach the screen; sampler 0 filters linearly, no mipmaps.
void SetFadeStageStates(IDirect3DDevice9& device);

// Other states for one draw over the scene (at most kMaxChanges of them); Restore, or the end,
// puts back the scene's value of each, the last changed first. Only states the scene sets can be
// changed. The scene blends while an effect plays, so its alpha-blending value is the caller's.
class CSceneStatesChanged {
 public:
  static constexpr int kMaxChanges = 12;
  explicit CSceneStatesChanged(IDirect3DDevice9& device, BOOL blending = FALSE)
      : m_device(device), m_bBlending(blending) {}
  ~CSceneStatesChanged() { Restore(); }
  CSceneStatesChanged(const CSceneStatesChanged&) = delete;
  CSceneStatesChanged& operator=(const CSceneStatesChanged&) = delete;

  void RenderState(D3DRENDERSTATETYPE state, DWORD value);
  void StageState(D3DTEXTURESTAGESTATETYPE type, DWORD value);  // stage 0
  void SamplerState(D3DSAMPLERSTATETYPE type, DWORD value);     // sampler 0
  void Restore();

 private:
  enum class Kind { Render, Stage, Sampler };
  struct TChange {
    Kind kind;
    DWORD type;
  };
  void Note(Kind kind, DWORD type);

  IDirect3DDevice9& m_device;
  BOOL m_bBlending;
  TChange m_changes[kMaxChanges]{};
  int m_nChanges = 0;
};
