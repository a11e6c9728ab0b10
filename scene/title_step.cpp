// The title's part of the frame step.
#include "scene/title_step.h"

#include "scene/cos_table.h"
#include "scene/title_wave.h"

namespace zarvel {

TitleFrame draw_title(const TPictureCollectionItem& title, TDirectDrawSurface& back,
                      std::uint8_t& TitlePhase) {
  const int phase = TitlePhase;
  const int alpha = title_alpha(TitlePhase);
  // C++ division truncates toward zero, as the centring must: 195 - 198 = -3 gives -1.
  const int left = (back.width() - kTitleWidth) / 2;
  const int top = (back.height() - kTitleHeight) / 2;
  draw_wave_alpha(title, back, left, top, kTitleWidth, kTitleHeight, kTitlePattern, kTitleAmplitude,
                  kTitleWaveLength, 2 * phase, alpha);
  TitlePhase = static_cast<std::uint8_t>(TitlePhase - 1);
  return TitleFrame{phase, 2 * phase, alpha};
}

}  // namespace zarvel
