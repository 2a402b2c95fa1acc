#pragma once
// Where the panel's parts sit, in panel pixels (left, top, right, bottom).
// The one table of them: the editor builds the panel from it, and the artwork
// script (tools/artwork/make_artwork.py) reads this file to print each legend
// and well under its control. Keep one entry a line, in the forms below.
#include "params/ParameterIndex.h"

struct PanelRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct PanelKnob {
    ParameterIndex parameter;
    PanelRect rect;
};

// The knobs in drawing order.
inline constexpr PanelKnob kPanelKnobs[] = {
    {kInputVolume, {40, 20, 80, 60}},
    {kHiPass, {140, 20, 180, 60}},
    {kLoPass, {40, 80, 80, 120}},
    {kOutputMix, {140, 80, 180, 120}},
    {kDispersion, {300, 20, 340, 60}},
    {kSpringTension, {400, 20, 440, 60}},
    {kDecay, {300, 80, 340, 120}},
    {kDamp, {400, 80, 440, 120}},
    {kTimbre, {220, 40, 260, 80}},
};

inline constexpr PanelRect kPanelKick = {347, 82, 397, 130};
inline constexpr PanelRect kPanelAboutSpot = {188, 105, 288, 135};
inline constexpr PanelRect kPanelDescription = {5, 0, 265, 18};
inline constexpr PanelRect kPanelReadOut = {200, 90, 280, 106};
