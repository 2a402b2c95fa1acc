#pragma once
// Saves a rectangle of the screen as a PNG file, menus and all (X11 only;
// elsewhere it answers false).
bool grabScreen(const char* path, int h, int v, int width, int height);
