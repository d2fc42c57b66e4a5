#pragma once

// The notes dialog's editing steps as plain rules: the zoom buttons and the
// pen-style cycle.

namespace NoteEditing {

inline constexpr int ZoomStep = 25;
inline constexpr int MinZoom = 75;
inline constexpr int MaxZoom = 300;
inline constexpr int StartZoom = 100;

// "Zoom -": 25 lower while above 75; else unchanged.
constexpr int zoomedOut(int percent) { return percent > MinZoom ? percent - ZoomStep : percent; }
// "Zoom +": 25 higher while below 300; else unchanged.
constexpr int zoomedIn(int percent) { return percent < MaxZoom ? percent + ZoomStep : percent; }

// "Style": 16 -> 2 -> 4 -> 32 -> 16; any other value starts the cycle again at 16.
constexpr int nextPenStyle(int style)
{
    switch (style) {
    case 16: return 2;
    case 2: return 4;
    case 4: return 32;
    default: return 16;
    }
}

} // namespace NoteEditing
