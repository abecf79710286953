// kltt-fontgen: makes the tutor's fonts from freely licensed X11 bitmap fonts.
//
//   kltt-fontgen THAI8X20.bdf FIXED8X13.bdf FIXED8X13B.bdf THAI24.bdf OUTDIR
//
// writes OUTDIR/screen/font_tables.cpp (NormalFont and BoldFont, 256 glyphs
// of 20 row bytes each, bit 7 the leftmost pixel) and OUTDIR/data/Font1.Big,
// OUTDIR/data/Font2.Big (224 glyphs of 18x24 pixels, 54 bytes each).
// The sources and their licences are listed in SOURCES.md beside this file;
// regenerate.sh converts the installed fonts and runs the tool.
//
// [SECTION] BDF reading
// [SECTION] 8x20 glyphs
// [SECTION] NormalFont
// [SECTION] BoldFont
// [SECTION] Symbols and line pieces
// [SECTION] Layout checks
// [SECTION] Big fonts
// [SECTION] Output

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// [SECTION] BDF reading
// ---------------------------------------------------------------------------

struct BdfGlyph {
  int dwidth = 0;
  int width = 0, height = 0, xoff = 0, yoff = 0;
  std::vector<uint32_t> rows;  // top row first, bit (row_bits-1) leftmost
  int row_bits = 0;
};
using BdfFont = std::map<int, BdfGlyph>;

void Fail(const std::string& message) {
  std::fprintf(stderr, "kltt-fontgen: %s\n", message.c_str());
  std::exit(1);
}

BdfFont ReadBdf(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  BdfFont font;
  std::string line;
  BdfGlyph glyph;
  int encoding = -1;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "STARTCHAR") {
      glyph = BdfGlyph{};
      encoding = -1;
    } else if (key == "ENCODING") {
      words >> encoding;
    } else if (key == "DWIDTH") {
      words >> glyph.dwidth;
    } else if (key == "BBX") {
      words >> glyph.width >> glyph.height >> glyph.xoff >> glyph.yoff;
    } else if (key == "BITMAP") {
      for (int r = 0; r < glyph.height && std::getline(in, line); ++r) {
        glyph.row_bits = int(line.size()) * 4;
        glyph.rows.push_back(uint32_t(std::strtoul(line.c_str(), nullptr, 16)));
      }
    } else if (key == "ENDCHAR") {
      if (encoding >= 0) font[encoding] = glyph;
    }
  }
  if (font.empty()) Fail("no glyphs in " + path);
  return font;
}

// Calls ink(x, y) for every set pixel of the glyph, in BDF coordinates
// (y up, 0 the baseline).
template <typename F>
void ForEachInk(const BdfFont& font, int c, F ink) {
  auto it = font.find(c);
  if (it == font.end()) return;
  const BdfGlyph& g = it->second;
  for (int r = 0; r < int(g.rows.size()); ++r)
    for (int k = 0; k < g.width; ++k)
      if (g.rows[r] >> (g.row_bits - 1 - k) & 1) ink(g.xoff + k, g.yoff + g.height - 1 - r);
}

// ---------------------------------------------------------------------------
// [SECTION] 8x20 glyphs
// ---------------------------------------------------------------------------

using Glyph = std::array<uint8_t, 20>;  // row bytes, bit 7 leftmost
using Font = std::array<Glyph, 256>;

bool Ink(const Glyph& g, int col, int row) {
  return col >= 0 && col < 8 && row >= 0 && row < 20 && (g[row] >> (7 - col) & 1);
}
void SetInk(Glyph& g, int col, int row) {
  if (col < 0 || col > 7 || row < 0 || row > 19) return;
  g[row] |= uint8_t(0x80 >> col);
}

// Rows drawn as text, '#' for ink, starting at first_row.
Glyph Art(int first_row, std::initializer_list<const char*> rows) {
  Glyph g{};
  int r = first_row;
  for (const char* text : rows) {
    for (int k = 0; k < 8 && text[k]; ++k)
      if (text[k] == '#') SetInk(g, k, r);
    ++r;
  }
  return g;
}
// Replaces rows first_row.. of g with the drawn rows.
void Redraw(Glyph& g, int first_row, std::initializer_list<const char*> rows) {
  Glyph part = Art(first_row, rows);
  for (int r = first_row; r < first_row + int(rows.size()); ++r) g[r] = part[r];
}
void SetRows(Glyph& g, int first_row, std::initializer_list<uint8_t> bytes) {
  int r = first_row;
  for (uint8_t b : bytes) g[r++] = b;
}

// A glyph of an 8-pixel font; the baseline (y = 0) becomes row `baseline`.
// Zero-width marks of thai8x20 are drawn at x - 8, over the cell before.
Glyph Place8(const BdfFont& font, int c, int baseline) {
  Glyph g{};
  auto it = font.find(c);
  if (it == font.end()) return g;
  const int shift = it->second.dwidth == 0 ? 8 : 0;
  ForEachInk(font, c, [&](int x, int y) {
    const int col = x + shift, row = baseline - y;
    if (col < 0 || col > 7 || row < 0 || row > 19) Fail("glyph " + std::to_string(c) + " does not fit the 8x20 box");
    SetInk(g, col, row);
  });
  return g;
}

// Moves the ink of rows [from, to] by (dx, dy).
void Move(Glyph& g, int from, int to, int dx, int dy) {
  Glyph part{};
  for (int r = from; r <= to; ++r) {
    part[r] = g[r];
    g[r] = 0;
  }
  for (int r = from; r <= to; ++r)
    for (int k = 0; k < 8; ++k)
      if (Ink(part, k, r)) SetInk(g, k + dx, r + dy);
}

// ---------------------------------------------------------------------------
// [SECTION] NormalFont
// ---------------------------------------------------------------------------

bool IsUpperVowel(int c) { return c == 0xD1 || (c >= 0xD4 && c <= 0xD7); }
bool IsToneMark(int c) { return c >= 0xE8 && c <= 0xED; }

void BuildNormalThai(const BdfFont& thai, Font& f) {
  for (int c = 0xA1; c <= 0xFB; ++c)
    if (c < 0xDC || c > 0xDE) f[c] = Place8(thai, c, 15);

  // Upper vowels sit on row 6, one row above the consonants' top row 8.
  for (int c = 0xA1; c <= 0xFB; ++c)
    if (IsUpperVowel(c)) Move(f[c], 0, 7, 0, 1);
  // Tone marks stand over the consonant's right stem, one column in.
  for (int c = 0xE8; c <= 0xED; ++c) Move(f[c], 0, 7, -1, 0);
  // MAI TAIKHU is never lowered: rows 0-3.
  Move(f[0xE7], 0, 7, 0, -2);
  // THANTHAKHAT: a small loop with its tail rising right, rows 0-3.
  f[0xEC] = Art(0, {"......#.", ".....#..", "....#.#.", ".....#.."});
  // 0xDB: MAI HAN-AKAT (rows 5-6) with MAI THO above it (rows 0-2).
  Move(f[0xDB], 0, 2, -1, 0);
  Move(f[0xDB], 3, 7, 0, 1);

  // Lower vowels hang in rows 17-19.
  SetRows(f[0xD8], 17, {0x0C, 0x04, 0x04});
  f[0xD9] = Art(17, {"....##..", "...#.#..", "....##.."});

  // The tall consonants rise from row 5.
  for (int c : {0xBB, 0xBD, 0xBF, 0xCC}) f[c][5] = f[c][6];

  // Descenders reach row 18.
  Redraw(f[0xAD], 15,
         {".##.#...",  // ญ
          "....#...", "....#...", "....###."});
  Redraw(f[0xAE], 16,
         {"......#.",  // ฎ
          "...#..#.", "..#.##.."});
  Redraw(f[0xAF], 16,
         {"......#.",  // ฏ
          "...####.", "..#.#.#."});
  Redraw(f[0xB0], 16,
         {".....#..",  // ฐ
          ".#.#.#..", "..#.##.."});
  for (int c : {0xC4, 0xC6}) f[c][18] = f[c][17];  // ฤ ฦ

  // ก exactly as the tutor has always drawn it.
  SetRows(f[0xA1], 8, {0x3C, 0x42, 0x22, 0x42, 0x42, 0x42, 0x42, 0x42});
}

void BuildLatin(const BdfFont& latin, Font& f) {
  for (int c = 0x21; c <= 0x7E; ++c) f[c] = Place8(latin, c, 15);
}

// ---------------------------------------------------------------------------
// [SECTION] BoldFont
// ---------------------------------------------------------------------------

// Two-pixel strokes: a pixel is added right of every ink pixel unless that
// would close a one-pixel counter (the pixel after it is ink too). Works in a
// 9-pixel row so nothing is lost at the right edge.
uint16_t BoldRow(uint8_t row) {
  const auto r = static_cast<uint16_t>(row << 1);  // bit 8 leftmost of 9
  uint16_t out = r;
  for (int k = 1; k < 9; ++k) {  // k: position from the left, 0..8
    const bool left = r >> (8 - (k - 1)) & 1;
    const bool right = k < 8 && (r >> (8 - (k + 1)) & 1);
    if (left && !right) out |= uint16_t(1u << (8 - k));
  }
  return out;
}

// The bold of a normal glyph, moved one pixel left when its left column is
// free (bold consonants start at column 0; the lower vowels ุ ู stay where
// they are and the renderer moves them).
Glyph Embolden(const Glyph& g, bool move_left) {
  Glyph out{};
  std::array<uint16_t, 20> wide{};
  bool left_free = true;
  for (int r = 0; r < 20; ++r) {
    wide[r] = BoldRow(g[r]);
    if (wide[r] & 0x100) left_free = false;
  }
  for (int r = 0; r < 20; ++r) out[r] = uint8_t(move_left && left_free ? wide[r] : wide[r] >> 1);
  return out;
}

// The densest consonants, drawn by hand: emboldening merges their strokes
// and pushes the widest into column 7, against the next glyph. Like the
// other bold glyphs they keep to columns 0-6, outer stems two pixels wide
// where there is room and inner ones one; the body takes the normal glyph's
// rows, and ascenders and descenders stay where they are.
void DrawDenseBoldThai(Font& bold) {
  Redraw(bold[0xA6], 8,
         {"#.#..##.",  // ฆ: a forked head on the stem of ม
          "###..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", "####.##.", "##.###.."});
  Redraw(bold[0xAC], 8,
         {".###..#.",  // ฌ
          "##..#.#.", ".#..#.#.", "##..#.#.", "##..#.#.", "##..#.#.", "##.####.", "##.##.#."});
  Redraw(bold[0xB2], 8,
         {".#.#..#.",  // ฒ: curled head, a loop on the left stem
          "#.#.#.#.", "##..#.#.", "###.#.#.", "#.#.#.#.", "###.#.#.", "##.####.", "##.##.#."});
  Redraw(bold[0xB3], 8,
         {".###.##.",  // ณ: the head and stems of ญ, a looped foot
          "##.#.##.", ".#.#.##.", "##.#.##.", "##.#.##.", "##.#.##.", "##.####.", "##.#.##."});
  Redraw(bold[0xC9], 8,
         {"###..##.",  // ษ: บ with a one-pixel tick in its counter
          "###..##.", ".##..##.", ".#.#.##.", ".#..###.", ".##..##.", ".##..##.", "..####.."});
  Redraw(bold[0xCC], 8,
         {"##.##...",  // ฬ: the head of ฟ, the ascender curling in above
          "##...##.", ".#.#.##.", ".#.#.##.", ".#.#.##.", ".#.#.##.", ".#.#.##.", "..#.##.."});
}

void BuildBoldThai(const Font& normal, Font& bold) {
  for (int c = 0xA1; c <= 0xFB; ++c) {
    if (c >= 0xDC && c <= 0xDE) continue;
    bold[c] = Embolden(normal[c], c != 0xD8 && c != 0xD9);
  }
  // ก exactly as the tutor has always drawn it in bold.
  SetRows(bold[0xA1], 8, {0x7C, 0xC6, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66});
  DrawDenseBoldThai(bold);
}

// The bold fixed font's capitals are ten rows tall; the tutor's are nine
// (rows 7-15). One of two equal neighbouring rows, the pair nearest the
// middle, is taken out and the rows above it move down.
bool TrimToNineRows(Glyph& g) {
  int top = 20;
  for (int r = 0; r < 16; ++r)
    if (g[r]) {
      top = r;
      break;
    }
  if (top >= 7) return true;
  int best = -1;
  for (int r = top; r < 15; ++r)
    if (g[r] == g[r + 1] && (best < 0 || std::abs(2 * r + 1 - 21) < std::abs(2 * best + 1 - 21))) best = r;
  if (best < 0) return false;
  for (int r = best; r > 0; --r) g[r] = g[r - 1];
  g[0] = 0;
  return true;
}

void BuildLatinBold(const BdfFont& latin_bold, Font& bold) {
  for (int c = 0x21; c <= 0x7E; ++c) {
    bold[c] = Place8(latin_bold, c, 15);
    const bool capital = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!TrimToNineRows(bold[c]) && capital) Fail("no row to take out of a bold capital");
  }
}

// ---------------------------------------------------------------------------
// [SECTION] Symbols and line pieces
// ---------------------------------------------------------------------------

// A box-drawing piece: strokes from the centre to the sides named, one or
// two pixels thick. The horizontal stroke is on row 11 (the arrows' shaft,
// so that "\x82\x95" reads as one long arrow), the vertical one in column 3.
Glyph LinePiece(bool up, bool down, bool left, bool right, bool thick) {
  Glyph g{};
  const int h_top = thick ? 10 : 11, h_bottom = 11;
  const int v_left = 3, v_right = thick ? 4 : 3;
  for (int row = h_top; row <= h_bottom; ++row) {
    if (left)
      for (int k = 0; k <= v_right; ++k) SetInk(g, k, row);
    if (right)
      for (int k = v_left; k <= 7; ++k) SetInk(g, k, row);
  }
  for (int col = v_left; col <= v_right; ++col) {
    if (up)
      for (int r = 0; r <= h_bottom; ++r) SetInk(g, col, r);
    if (down)
      for (int r = h_top; r <= 19; ++r) SetInk(g, col, r);
  }
  return g;
}

// Doubled lines on rows 9 and 13 and columns 1 and 5: straight (only
// left-right or only up-down) or a corner of one vertical and one
// horizontal direction, its outer stroke round the inner one.
Glyph DoublePiece(bool up, bool down, bool left, bool right) {
  Glyph g{};
  auto hline = [&](int row, int from, int to) {
    for (int k = from; k <= to; ++k) SetInk(g, k, row);
  };
  auto vline = [&](int col, int from, int to) {
    for (int r = from; r <= to; ++r) SetInk(g, col, r);
  };
  if (!up && !down) {
    hline(9, 0, 7);
    hline(13, 0, 7);
    return g;
  }
  if (!left && !right) {
    vline(1, 0, 19);
    vline(5, 0, 19);
    return g;
  }
  const int outer_row = down ? 9 : 13, inner_row = down ? 13 : 9;
  const int outer_col = right ? 1 : 5, inner_col = right ? 5 : 1;
  auto horizontal = [&](int row, int col) { right ? hline(row, col, 7) : hline(row, 0, col); };
  auto vertical = [&](int col, int row) { down ? vline(col, row, 19) : vline(col, 0, row); };
  horizontal(outer_row, outer_col);
  vertical(outer_col, outer_row);
  horizontal(inner_row, inner_col);
  vertical(inner_col, inner_row);
  return g;
}

void DrawNormalSymbols(Font& f) {
  f[0x80] = Art(7, {"...#....",  // up arrow
                    "..###...", ".#.#.#..", "#..#..#.", "...#....", "...#....", "...#....", "...#....", "...#...."});
  f[0x81] = Art(7, {"...#....",  // down arrow
                    "...#....", "...#....", "...#....", "...#....", "#..#..#.", ".#.#.#..", "..###...", "...#...."});
  f[0x82] = Art(8, {"...#....",  // left arrow; its shaft runs on into 0x95
                    "..#.....", ".#......", "########", ".#......", "..#.....", "...#...."});
  f[0x83] = Art(8, {"....#...",  // right arrow
                    ".....#..", "......#.", "########", "......#.", ".....#..", "....#..."});
  f[0x84] = Art(7, {"#######.",  // Σ
                    "#.....#.", ".#......", "..#.....", "...#....", "..#.....", ".#......", "#.....#.", "#######."});
  f[0x85] = Art(9, {"#######.",  // π
                    ".#...#..", ".#...#..", ".#...#..", ".#...#..", ".#...#..", "##...##."});
  f[0x86] = Art(9, {"..###...",  // ρ
                    ".#...#..", ".#...#..", ".#...#..", ".#...#..", ".##.#...", ".#.#....", ".#......", ".#......"});
  f[0x87] = Art(
      7, {"...#....",  // φ
          "...#....", ".#####..", "#..#..#.", "#..#..#.", "#..#..#.", "#..#..#.", ".#####..", "...#....", "...#...."});
  f[0x88] = Art(9, {".#...#..",  // μ
                    ".#...#..", ".#...#..", ".#...#..", ".#...#..", ".##.##..", ".#.#..#.", ".#......", "#......."});
  const bool U = true, D = true, L = true, R = true, n = false;
  f[0x8F] = LinePiece(n, D, n, R, false);  // ┌
  f[0x90] = LinePiece(n, D, L, n, false);  // ┐
  f[0x91] = LinePiece(U, n, n, R, false);  // └
  f[0x92] = LinePiece(U, n, L, n, false);  // ┘
  f[0x93] = LinePiece(U, D, n, R, false);  // ├
  f[0x94] = LinePiece(U, D, L, n, false);  // ┤
  f[0x95] = LinePiece(n, n, L, R, false);  // ─
  f[0x96] = LinePiece(U, D, n, n, false);  // │
  f[0x97] = LinePiece(n, D, L, R, false);  // ┬
  f[0x98] = LinePiece(U, n, L, R, false);  // ┴
  f[0x99] = LinePiece(U, D, L, R, false);  // ┼
  f[0x9A] = DoublePiece(n, n, L, R);       // ═
  f[0x9B] = DoublePiece(U, D, n, n);       // ║
  f[0x9C] = DoublePiece(n, D, n, R);       // ╔
  f[0x9D] = DoublePiece(n, D, L, n);       // ╗
  f[0x9E] = DoublePiece(U, n, n, R);       // ╚
  f[0x9F] = DoublePiece(U, n, L, n);       // ╝
  f[0xA0] = Art(10, {"...##...",           // centred dot
                     "...##..."});
}

void DrawBoldSymbols(Font& f) {
  f[0x00] = Glyph{};
  f[0x00].fill(0xFF);            // a solid block
  f[0x80] = Art(9, {"........",  // α
                    ".###.##.", "##.####.", "##..##..", "##..##..", "##.####.", ".###.##."});
  f[0x81] = Art(7, {".####...",  // β
                    "##..##..", "##..##..", "#####...", "##..##..", "##...##.", "##...##.", "##..##..", "#####...",
                    "##......", "##......"});
  f[0x82] = Art(9, {"##...##.",  // γ
                    "##...##.", ".##.##..", ".##.##..", "..###...", "..##....", "..##....", "..##....", "..##...."});
  f[0x83] = Art(7, {"..###...",  // θ
                    ".##.##..", "##...##.", "##...##.", "#######.", "##...##.", "##...##.", ".##.##..", "..###..."});
  f[0x84] = Art(5, {".....##.",  // ∫
                    "....##.#", "....##..", "....##..", "....##..", "...##...", "...##...", "...##...", "..##....",
                    "..##....", "..##....", "#.##....", ".##....."});
  f[0x85] = Art(7, {"#######.",  // Σ
                    "##....#.", ".##.....", "..##....", "...##...", "..##....", ".##.....", "##....#.", "#######."});
  f[0x86] = Art(
      6, {"....####",  // √
          "....##..", "....##..", "...##...", "...##...", "...##...", "#.##....", "####....", ".##.....", ".##....."});
  f[0x87] = Art(7, {"...#....",  // Δ
                    "..###...", "..###...", ".##.##..", ".##.##..", "##...##.", "##...##.", "##...##.", "#######."});
  f[0x88] = Art(7, {"#######.",  // ∇
                    "##...##.", "##...##.", "##...##.", ".##.##..", ".##.##..", "..###...", "..###...", "...#...."});
  f[0x89] = Art(9, {"#######.",  // π
                    ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.###."});
  f[0x8A] = Art(9, {"..####..",  // ρ
                    ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".###.##.", ".#####..", ".##.....", ".##....."});
  f[0x8B] = Art(
      7, {"...##...",  // φ
          "...##...", ".######.", "##.##.##", "##.##.##", "##.##.##", "##.##.##", ".######.", "...##...", "...##..."});
  f[0x8C] = Art(9, {".##..##.",  // μ
                    ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".###.##.", ".##.####", ".##.....", "##......"});
  const bool U = true, D = true, L = true, R = true, n = false;
  f[0x8F] = LinePiece(n, D, n, R, true);  // ┌
  f[0x90] = LinePiece(n, D, L, n, true);  // ┐
  f[0x91] = LinePiece(U, n, n, R, true);  // └
  f[0x92] = LinePiece(U, n, L, n, true);  // ┘
  f[0x93] = LinePiece(U, D, n, R, true);  // ├
  f[0x94] = LinePiece(U, D, L, n, true);  // ┤
  f[0x95] = LinePiece(n, n, L, R, true);  // ─
  f[0x96] = LinePiece(U, D, n, n, true);  // │
  f[0x97] = LinePiece(n, D, L, R, true);  // ┬
  f[0x98] = LinePiece(U, n, L, R, true);  // ┴
  f[0x99] = LinePiece(U, D, L, R, true);  // ┼
  f[0x9A] = DoublePiece(n, n, L, R);      // ═
  f[0x9B] = DoublePiece(U, D, n, n);      // ║
  f[0x9E] = Art(5, {"....#...",           // ♪
                    "....##..", "....#.#.", "....#..#", "....#..#", "....#.#.", "....#...", "....#...", "....#...",
                    "..###...", ".####...", ".####...", "..##...."});
  f[0x9F] = Art(5, {"..######",  // ♫
                    "..######", "..#....#", "..#....#", "..#....#", "..#....#", "..#....#", "..#....#", "..#..###",
                    "###.####", "###.####", "###..##.", ".#......"});
  f[0xA0] = Art(10, {"...##...",  // centred dot
                     "...##..."});
}

// ---------------------------------------------------------------------------
// [SECTION] Layout checks
// ---------------------------------------------------------------------------

// The rows holding ink, or {20, -1} for a blank glyph.
std::pair<int, int> InkRows(const Glyph& g) {
  int top = 20, bottom = -1;
  for (int r = 0; r < 20; ++r)
    if (g[r]) {
      top = std::min(top, r);
      bottom = std::max(bottom, r);
    }
  return {top, bottom};
}

void Expect(const Font& f, const char* name, int c, int top, int bottom) {
  auto [t, b] = InkRows(f[c]);
  if (t < top || b > bottom)
    Fail(std::string(name) + " glyph " + std::to_string(c) + " has ink in rows " + std::to_string(t) + "-" +
         std::to_string(b) + ", outside " + std::to_string(top) + "-" + std::to_string(bottom));
}

void CheckLayout(const Font& f, const char* name) {
  for (int c = 'A'; c <= 'Z'; ++c) Expect(f, name, c, 7, c == 'Q' ? 17 : 15);
  for (int c = '0'; c <= '9'; ++c) Expect(f, name, c, 7, 15);
  for (int c = 0xA1; c <= 0xCE; ++c) Expect(f, name, c, 5, 18);
  for (int c : {0xD1, 0xD4, 0xD5, 0xD6, 0xD7}) Expect(f, name, c, 4, 6);
  for (int c : {0xE8, 0xE9, 0xEA, 0xEB}) Expect(f, name, c, 0, 2);
  for (int c : {0xE7, 0xEC}) Expect(f, name, c, 0, 3);
  for (int c : {0xD8, 0xD9, 0xDA}) Expect(f, name, c, 17, 19);
  Expect(f, name, 0xDB, 0, 6);
  for (int c : {0xBB, 0xBD, 0xBF, 0xCC})
    if (InkRows(f[c]).first != 5) Fail(std::string(name) + ": tall consonant not from row 5");
  for (int c : {0xAD, 0xAE, 0xAF, 0xB0, 0xC4, 0xC6})
    if (InkRows(f[c]).second != 18) Fail(std::string(name) + ": descender not to row 18");
  const int blank[] = {0x7F, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF};
  for (int c = 0x01; c <= 0x20; ++c)
    if (InkRows(f[c]).second >= 0) Fail(std::string(name) + ": control glyph not blank");
  for (int c : blank)
    if (InkRows(f[c]).second >= 0) Fail(std::string(name) + ": blank glyph has ink");
}

// ---------------------------------------------------------------------------
// [SECTION] Big fonts
// ---------------------------------------------------------------------------

constexpr int BigWidth = 18, BigHeight = 24, BigGlyphs = 224;
using BigGlyph = std::array<std::array<bool, BigWidth>, BigHeight>;  // [row][col]

// One 12-pixel row of thai24 widened to 18: every run of ink keeps its
// place (scaled by 3/2) and grows to 3/2 of its length, so that two-pixel
// strokes always become three and the gaps between runs stay open.
std::array<bool, BigWidth> WidenRow(const std::array<bool, 12>& src) {
  std::array<bool, BigWidth> out{};
  int last_end = -1;  // one past the last dest pixel set
  for (int a = 0; a < 12;) {
    if (!src[a]) {
      ++a;
      continue;
    }
    int b = a;
    while (b < 12 && src[b]) ++b;
    int start = (3 * a + 1) / 2;
    int end = start + (3 * (b - a) + 1) / 2;
    if (last_end > 0 && start <= last_end) start = last_end + 1;  // keep the gap
    if (end <= start) end = start + 1;
    for (int k = start; k < end && k < BigWidth; ++k) out[k] = true;
    last_end = end;
    a = b;
  }
  return out;
}

enum class BigPlace { Base, Latin, Upper, Tone, Lower, High };

// A thai24 glyph widened, its rows placed by class: base characters with
// the Thai baseline on row 17 (Latin on its own baseline y = 1, moved to
// match), upper vowels and tone marks with their lowest ink on row 23 (drawn
// 20 pixels up they sit just above a consonant), lower vowels with their top
// on row 0 (drawn 20 down they hang just below it).
BigGlyph PlaceBig(const BdfFont& font, int c, BigPlace place) {
  std::array<std::array<bool, 12>, 40> src{};  // rows y = 19 .. -20
  int min_y = 100, max_y = -100;
  ForEachInk(font, c, [&](int x, int y) {
    if (x < 0 || x >= 12) Fail("thai24 glyph wider than 12");
    src[19 - y][x] = true;
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  });
  BigGlyph g{};
  if (max_y < min_y) return g;
  int offset = 0;  // box row = offset - y
  switch (place) {
    case BigPlace::Base:
      offset = 17;
      break;
    case BigPlace::Latin:
      offset = 18;
      break;
    case BigPlace::Upper:
    case BigPlace::Tone:
      offset = 23 + min_y;
      break;
    case BigPlace::Lower:
      offset = max_y;
      break;
    case BigPlace::High:
      offset = 5 + min_y;
      break;
  }
  for (int y = min_y; y <= max_y; ++y) {
    const int row = offset - y;
    if (row < 0 || row >= BigHeight) Fail("thai24 glyph " + std::to_string(c) + " off the box");
    g[row] = WidenRow(src[19 - y]);
  }
  return g;
}

void OrInto(BigGlyph& g, const BigGlyph& part, int dx, int dy) {
  for (int r = 0; r < BigHeight; ++r)
    for (int k = 0; k < BigWidth; ++k)
      if (part[r][k] && r + dy >= 0 && r + dy < BigHeight && k + dx >= 0 && k + dx < BigWidth) g[r + dy][k + dx] = true;
}

BigGlyph Shifted(const BigGlyph& g, int dx, int dy) {
  BigGlyph out{};
  OrInto(out, g, dx, dy);
  return out;
}

// The ink columns of a big glyph, or {BigWidth, -1} for a blank one.
std::pair<int, int> InkColumns(const BigGlyph& g) {
  int first = BigWidth, last = -1;
  for (const auto& row : g)
    for (int k = 0; k < BigWidth; ++k)
      if (row[k]) {
        first = std::min(first, k);
        last = std::max(last, k);
      }
  return {first, last};
}

// Takes one column out of a glyph too wide for its advance, the columns to
// its right moving in: the column whose loss shows least. Shortening a
// horizontal stroke or a wide gap costs nothing, thinning a stroke costs
// (a two-pixel one four times a three-pixel one), and a one-pixel gap is
// never closed.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): glyph surgery, run by hand
void TakeOutColumn(BigGlyph& g, int c) {
  auto [first, last] = InkColumns(g);
  const int middle = first + last;  // twice the middle column
  int best = -1, best_cost = 0;
  for (int k = first + 1; k < last; ++k) {
    int cost = 0;
    for (const auto& row : g) {
      if (!row[k]) {
        if (row[k - 1] && row[k + 1]) cost += 1000;  // a one-pixel gap closes
        continue;
      }
      int run = 1;
      for (int j = k - 1; j >= 0 && row[j]; --j) ++run;
      for (int j = k + 1; j < BigWidth && row[j]; ++j) ++run;
      if (run <= 3) cost += run == 3 ? 1 : 4;
    }
    if (best < 0 || cost < best_cost || (cost == best_cost && std::abs(2 * k - middle) < std::abs(2 * best - middle))) {
      best = k;
      best_cost = cost;
    }
  }
  if (best < 0 || best_cost >= 1000) Fail("big glyph " + std::to_string(c) + " cannot be made narrower");
  for (auto& row : g) {
    for (int k = best; k + 1 < BigWidth; ++k) row[k] = row[k + 1];
    row[BigWidth - 1] = false;
  }
}

// Where the base characters sit. The pen advances 16 pixels and glyphs are
// at most 15 wide, so that neighbours keep at least one pixel between them.
// A glyph is centred on column 9.5, the middle of the 14-pixel consonants
// (columns 3-16) the marks were drawn over; a leading vowel (เ แ โ ใ ไ)
// leans right, towards the consonant it is read before, and a following
// vowel (ะ า ๅ) starts at column 3, against the consonant it is read after
// (the circle of SARA AM joins า there).
constexpr int BigAdvance = 16, BigMaxInk = BigAdvance - 1;
// Marks are drawn 20 pixels up with their lowest ink on row 23, so over a
// consonant they reach down to its row 3; the tall stems stop short of that.
constexpr int BigTallTop = 5;

bool IsBigBase(int c) {
  return (c >= 0xA1 && c <= 0xD0) || c == 0xD2 || (c >= 0xDF && c <= 0xE6) || (c >= 0xEF && c <= 0xFB);
}

void SitInBox(BigGlyph& g, int c) {
  auto [first, last] = InkColumns(g);
  if (last < first) return;
  while (last - first + 1 > BigMaxInk) {
    TakeOutColumn(g, c);
    std::tie(first, last) = InkColumns(g);
  }
  const int width = last - first + 1;
  int start = (20 - width) / 2;  // centred on 9.5, rounded left
  if (c >= 0xE0 && c <= 0xE4) start = (21 - width) / 2;
  if (c == 0xD0 || c == 0xD2 || c == 0xE5) start = std::min(start, 3);
  start = std::min(start, BigAdvance + 1 - width);  // ends by column 16
  g = Shifted(g, start - first, 0);
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): glyph surgery, run by hand
std::array<BigGlyph, 256> BuildBigFont1(const BdfFont& thai24) {
  std::array<BigGlyph, 256> f{};
  for (int c = 0x21; c <= 0x7E; ++c) f[c] = PlaceBig(thai24, c, BigPlace::Latin);
  for (int c = 0xA1; c <= 0xFB; ++c) {
    BigPlace place = BigPlace::Base;
    if (IsUpperVowel(c) || c == 0xE7) place = BigPlace::Upper;
    if (IsToneMark(c)) place = BigPlace::Tone;
    if (c == 0xD8 || c == 0xD9) place = BigPlace::Lower;
    if (c == 0xEE) place = BigPlace::High;  // drawn where it stands, above the body
    f[c] = PlaceBig(thai24, c, place);
  }
  // The tall consonants ป ฝ ฟ ฬ: thai24 gives their stems one row above
  // the body; here they rise to row BigTallTop, one row below the lowest ink
  // of a mark raised over them, and the tone marks stand two pixels further
  // left so that they clear those stems.
  for (int c : {0xBB, 0xBD, 0xBF, 0xCC}) {
    int top = 0;
    while (top < BigHeight && f[c][top] == std::array<bool, BigWidth>{}) ++top;
    for (int r = BigTallTop; r < top; ++r) f[c][r] = f[c][top];
  }
  for (int c = 0xA1; c <= 0xFB; ++c)
    if (IsBigBase(c)) SitInBox(f[c], c);
  for (int c = 0xE8; c <= 0xEC; ++c) f[c] = Shifted(f[c], -2, 0);
  // PHINTHU is raised with the upper vowels: its dot lies at the foot of the
  // box, as low as a raised mark can reach.
  f[0xDA] = Shifted(PlaceBig(thai24, 0xDA, BigPlace::Upper), 0, 0);
  // SARA AM is drawn as its circle (raised over the consonant before it)
  // followed by SARA AA; glyph 0xD3 is the circle alone, in the upper vowels'
  // rows, over the consonant's right edge.
  {
    BigGlyph circle{};
    BigGlyph am = PlaceBig(thai24, 0xD3, BigPlace::Base);
    BigGlyph aa = PlaceBig(thai24, 0xD2, BigPlace::Base);
    int bottom = 0;
    for (int r = 0; r < BigHeight; ++r)
      for (int k = 0; k < BigWidth; ++k)
        if (am[r][k] && !aa[r][k] && k < 6) {
          circle[r][k] = true;
          bottom = std::max(bottom, r);
        }
    f[0xD3] = Shifted(circle, 13, 23 - bottom);
  }
  // 0xDB: MAI HAN-AKAT with MAI THO above it, as they stack in a word.
  f[0xDB] = f[0xD1];
  OrInto(f[0xDB], f[0xE9], 0, -8);
  return f;
}

// Font 2: heavier strokes (one pixel added right where no counter closes),
// its base characters placed as in font 1; its vowels and tone marks stand
// 2 and 4 pixels further left in the box, since the renderer draws them that
// much further right.
std::array<BigGlyph, 256> BuildBigFont2(const std::array<BigGlyph, 256>& f1) {
  std::array<BigGlyph, 256> f{};
  for (int c = 0; c < 256; ++c) {
    for (int r = 0; r < BigHeight; ++r)
      for (int k = 0; k < BigWidth; ++k) {
        const bool self = f1[c][r][k];
        const bool left = k > 0 && f1[c][r][k - 1];
        const bool right = k + 1 < BigWidth && f1[c][r][k + 1];
        f[c][r][k] = self || (left && !right);
      }
    const bool upper = IsUpperVowel(c) || c == 0xDA || c == 0xDB;
    const bool tone = c >= 0xE7 && c <= 0xEE;
    if (upper) f[c] = Shifted(f[c], -2, 0);
    if (tone) f[c] = Shifted(f[c], -4, 0);
    // A base character one pixel wider sits in its box again, a glyph that
    // grew past 15 columns losing the column that shows least.
    if (IsBigBase(c)) SitInBox(f[c], c);
  }
  return f;
}

// Base characters keep within columns 2-16, so that neighbours never touch;
// the tall stems stop at row BigTallTop, below the marks over them.
void CheckBigLayout(const std::array<BigGlyph, 256>& f, const char* name) {
  for (int c = 0xA1; c <= 0xFB; ++c) {
    if (!IsBigBase(c)) continue;
    auto [first, last] = InkColumns(f[c]);
    if (last >= first && (first < BigAdvance + 1 - BigMaxInk || last > BigAdvance))
      Fail(std::string(name) + " glyph " + std::to_string(c) + " has ink in columns " + std::to_string(first) + "-" +
           std::to_string(last) + ", outside 2-16");
  }
  for (int c : {0xBB, 0xBD, 0xBF, 0xCC}) {
    int top = 0;
    while (top < BigHeight && f[c][top] == std::array<bool, BigWidth>{}) ++top;
    if (top != BigTallTop) Fail(std::string(name) + ": tall consonant not from row " + std::to_string(BigTallTop));
  }
}

std::vector<uint8_t> EncodeBig(const std::array<BigGlyph, 256>& f) {
  std::vector<uint8_t> out(BigGlyphs * 54, 0);
  for (int c = 32; c < 256; ++c) {
    uint8_t* g = &out[(c - 32) * 54];
    for (int k = 0; k < BigWidth; ++k)
      for (int band = 0; band < 3; ++band) {
        uint8_t b = 0;
        for (int r = 0; r < 8; ++r)
          if (f[c][band * 8 + r][k]) b |= uint8_t(0x80 >> r);
        g[k * 3 + band] = b;
      }
  }
  return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Output
// ---------------------------------------------------------------------------

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) Fail("cannot write " + path);
}

std::string TablesSource(const Font& normal, const Font& bold) {
  std::string s;
  s += "// Generated by tools/fontgen (kltt-fontgen); do not edit. The glyphs come\n";
  s += "// from the public-domain thai8x20 and misc-fixed 8x13 fonts, see\n";
  s += "// tools/fontgen/SOURCES.md.\n";
  s += "#include \"screen/markup.h\"\n\n";
  s += "// clang-format off\n";
  s += "// NormalFont then BoldFont: 256 glyphs of 20 rows, bit 7 leftmost.\n";
  s += "const uint8_t FontTables[2 * 5120] = {\n";
  char buf[16];
  for (const Font* f : {&normal, &bold}) {
    s += f == &normal ? "    // NormalFont\n" : "    // BoldFont\n";
    for (int c = 0; c < 256; ++c) {
      std::snprintf(buf, sizeof buf, "    /* %02X */", c);
      s += buf;
      for (int r = 0; r < 20; ++r) {
        std::snprintf(buf, sizeof buf, " 0x%02X,", (*f)[c][r]);
        s += buf;
        if (r == 9) s += "\n          ";
      }
      s += "\n";
    }
  }
  s += "};\n";
  s += "// clang-format on\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: kltt-fontgen THAI8X20.bdf FIXED8X13.bdf FIXED8X13B.bdf THAI24.bdf OUTDIR\n");
    return 2;
  }
  const BdfFont thai8 = ReadBdf(argv[1]);
  const BdfFont latin = ReadBdf(argv[2]);
  const BdfFont latin_bold = ReadBdf(argv[3]);
  const BdfFont thai24 = ReadBdf(argv[4]);
  const std::string out_dir = argv[5];

  Font normal{}, bold{};
  BuildLatin(latin, normal);
  SetRows(normal['F'], 7, {0xFE, 0x42, 0x40, 0x48, 0x78, 0x48, 0x40, 0x40, 0xE0});
  BuildNormalThai(thai8, normal);
  DrawNormalSymbols(normal);

  BuildLatinBold(latin_bold, bold);
  SetRows(bold['F'], 7, {0x7E, 0x40, 0x40, 0x7E, 0x40, 0x40, 0x40, 0x40, 0x40});
  BuildBoldThai(normal, bold);
  DrawBoldSymbols(bold);

  CheckLayout(normal, "NormalFont");
  CheckLayout(bold, "BoldFont");

  const auto big1 = BuildBigFont1(thai24);
  const auto big2 = BuildBigFont2(big1);
  CheckBigLayout(big1, "Font1.Big");
  CheckBigLayout(big2, "Font2.Big");
  const std::vector<uint8_t> file1 = EncodeBig(big1), file2 = EncodeBig(big2);

  WriteFile(out_dir + "/screen/font_tables.cpp", TablesSource(normal, bold));
  WriteFile(out_dir + "/data/Font1.Big", std::string(file1.begin(), file1.end()));
  WriteFile(out_dir + "/data/Font2.Big", std::string(file2.begin(), file2.end()));
  return 0;
}
