#pragma once

// Paints a computed drawing of the detail area (browser/DetailDrawing): its
// lines, the detail box's frame, its texts in the browser font and the lines
// drawn over them. Paints only: it changes no control and no state.

struct AppSettings;
struct DetailDrawing;
class QPainter;

// `settings` gives the view colours and the font weight.
void paintDetail(QPainter &painter, const DetailDrawing &drawing, const AppSettings &settings);
