#pragma once
// State of the audio output engine; every playback operation returns it.
enum TPlayerState { bspError, bspStopped, bspLoaded, bspPlaying, bspPaused };
