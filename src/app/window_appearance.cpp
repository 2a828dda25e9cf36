/*
 * Maps the dark flag and a backdrop name to the frame values of WindowAppearance and hands them to
 * the host's WindowFrame; corner, border and caption values are fixed constants chosen per mode.
 */
#include "app/window_appearance.h"

namespace olvane::app {
namespace {

constexpr std::uint32_t kCornerRound = 2;
constexpr std::uint32_t kDarkBorder = 0x002E2C2C;
constexpr std::uint32_t kLightBorder = 0x00D4D4D8;
constexpr std::uint32_t kDarkCaption = 0x00000000;
constexpr std::uint32_t kLightCaption = 0x00F4F4F6;

// The match is exact and case-sensitive: "Mica" or an empty name gives 1.
std::uint32_t backdrop_value(std::string_view backdrop) {
  if (backdrop == "mica") return 2;
  if (backdrop == "acrylic") return 3;
  if (backdrop == "tabbed" || backdrop == "mica-alt") return 4;
  return 1;
}

}  // namespace

WindowAppearance window_appearance_for(bool dark, std::string_view backdrop) {
  return {dark, kCornerRound, dark ? kDarkBorder : kLightBorder,
          dark ? kDarkCaption : kLightCaption, backdrop_value(backdrop)};
}

Result<void> set_window_appearance(WindowFrame* frame, bool dark, std::string_view backdrop) {
  if (frame == nullptr) return {};
  return frame->apply(window_appearance_for(dark, backdrop));
}

}  // namespace olvane::app
