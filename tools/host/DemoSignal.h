#pragma once
// A short plucked-string phrase, so a render needs no audio file.
#include <vector>

// Mono samples at the given rate, a few seconds long, peaking at half of
// full scale (-6 dBFS): room for a module that adds level, such as a reverb.
std::vector<float> pluckedPhrase(double sampleRate);
