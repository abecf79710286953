// The machine under the tutor: a 640x480 screen of colour indices, the PC
// keyboard, the speaker, the clock and checked data files. Nothing above this
// folder talks to SDL or the operating system directly.
//
// [SECTION] Screen and drawing state
// [SECTION] Saved screen areas
// [SECTION] Stroked title font
// [SECTION] Keyboard
// [SECTION] Clicks
// [SECTION] Speaker and clock
// [SECTION] Data files
// [SECTION] Backends
// [SECTION] Class folder
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace plat {

// ---------------------------------------------------------------------------
// [SECTION] Screen and drawing state
// ---------------------------------------------------------------------------

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

enum class Adapter : uint8_t { Vga, Hercules };

// Asks the backend which display adapter is present.
Adapter DetectAdapter();
// Opens the 640x480 16-colour screen, cleared to black, with the drawing
// colour 15, a solid fill in 15 and a solid line style.
void OpenScreen();
// Back to "text mode": the backend hides its window.
void CloseScreen();
// Writes text to the text-mode screen (standard output) without a line end.
void WriteTextMode(const std::string& text);

int MaxX();  // 639
int MaxY();  // 479

void SetDrawColour(int colour);
int GetDrawColour();
// The fill is always solid; only its colour changes.
void SetFillColour(int colour);
// Line style: solid, or a user 16-bit pattern whose bit 0 is the first pixel
// of every line drawn (each line starts the pattern afresh).
void SetSolidLine();
void SetLinePattern(uint16_t pattern);

// All coordinates are inclusive pixels; whatever falls off the screen is
// clipped.
void Bar(int x1, int y1, int x2, int y2);        // fill colour, no outline
void Rectangle(int x1, int y1, int x2, int y2);  // drawing colour outline
void Line(int x1, int y1, int x2, int y2);       // drawing colour, line style
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);  // 0 outside the screen

struct Point {
  int x;
  int y;
};
// Fills the polygon's inside with the fill colour, then outlines it (closed)
// in the drawing colour, so the outline lies on the edge pixels.
void FillPolygon(const Point* points, int count);
// Angles in degrees counter-clockwise from 3 o'clock; square pixels.
void PieSlice(int cx, int cy, int start_deg, int end_deg, int radius);
void Arc(int cx, int cy, int start_deg, int end_deg, int radius);

// The whole screen, row by row, one colour index (0..15) a pixel.
const uint8_t* ScreenPixels();
// The standard VGA palette as 0xRRGGBB.
extern const uint32_t VgaPalette[16];

// ---------------------------------------------------------------------------
// [SECTION] Saved screen areas
// ---------------------------------------------------------------------------

// A screen rectangle copied into an owned heap block; empty when nothing is
// held. Freeing is dropping the block (FreeImage or letting it go).
struct SavedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
// Bytes needed to save the rectangle (a small header and one byte a pixel).
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, SavedImage& image);
// Plain copy back with the top-left corner at (x, y).
void PutImage(int x, int y, const SavedImage& image);
void FreeImage(SavedImage& image);

// ---------------------------------------------------------------------------
// [SECTION] Stroked title font
// ---------------------------------------------------------------------------

// The "small" stroked font, horizontal; magnification 1..10 (the title screen
// uses 7 and 9). The text's top-left is at (x, y); strokes use the drawing
// colour.
void SetStrokedTextSize(int magnification);
void DrawStrokedText(int x, int y, const std::string& text);
int StrokedTextWidth(const std::string& text);

// ---------------------------------------------------------------------------
// [SECTION] Keyboard
// ---------------------------------------------------------------------------

// One key as the PC BIOS gives it: the character code (0 for an extended
// key: arrows, Home, End, PgUp, PgDn, F-keys, Alt combinations) and the scan
// code (for an extended key, its second code: Up 72, Alt+X 45, Alt+9 128).
struct PcKey {
  uint8_t character;
  uint8_t scan;
};

// True when a key is waiting. With none waiting it lets the clock run on to
// its next tick (about 55 ms; the SDL backend sleeps meanwhile), so a loop
// that polls it does not spin a core. When nothing was drawn, no clock read
// and no sound or delay made since the last poll that found nothing, the
// caller is only waiting, and the poll sleeps until a key comes (or the
// window is closed): a screen where nothing blinks does not wake.
bool KeyAvailable();
// Waits for a key and gives its first code byte; an extended key gives 0
// first and its scan code on the next call.
uint8_t ReadKey();
// Waits for a key and takes it whole from the BIOS buffer.
PcKey ReadBiosKey();

// True once the window was closed or the process asked to stop (SIGINT,
// SIGTERM), or a replay's script is used up. From then on every key read is
// Esc, so each screen leaves the way Esc leaves it; the screens where Esc
// does not leave (the main loop, the line editor) look at this flag.
bool QuitRequested();

// The PC key that a physical key gives on a US keyboard. usb_usage is the
// USB HID usage id of the key (SDL scancodes are these numbers). Returns
// false for keys that give nothing on their own (modifiers, unknown keys).
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
};
bool PcKeyFromUsb(int usb_usage, Modifiers mods, PcKey& key);
// The key that types character c on a US keyboard (c in 0x20..0x7E, or
// 8, 9, 13, 27); false when no key gives it.
bool PcKeyFromChar(char c, PcKey& key);
// A key by name, as replay scripts write it: a single character, Enter, Esc,
// Backspace, Tab, Space, Up, Down, Left, Right, Home, End, PgUp, PgDn,
// Insert, Delete, F1..F12, or Shift+, Ctrl+, Alt+ before a key.
bool PcKeyFromName(const std::string& name, PcKey& key);

// ---------------------------------------------------------------------------
// [SECTION] Clicks
// ---------------------------------------------------------------------------

// A click is keys. A widget that draws something clickable registers its
// rectangle with the keys it stands for; a backend turns a left click at a
// screen pixel into those keys (ClickAt) and hands them to the program like
// typed keys, so no screen ever sees a mouse.
//
// A registration lasts until its area is restored: a Bar or a PutImage that
// covers its rectangle wholly drops it (a window put back, a box filled over,
// a highlight bar repainted), and OpenScreen drops them all. Whatever is drawn
// there again registers again. Where rectangles overlap the newest wins.

constexpr int MaxClickKeys = 8;  // seven arrows and Enter at most
struct ClickKeys {
  PcKey keys[MaxClickKeys] = {};
  int count = 0;  // 0: nothing to click there
};

// A left click inside (x1, y1)-(x2, y2) gives these keys (at most
// MaxClickKeys). An older registration whose rectangle this one covers
// wholly is dropped.
void RegisterClick(int x1, int y1, int x2, int y2, std::initializer_list<PcKey> keys);
void RegisterClick(int x1, int y1, int x2, int y2, const ClickKeys& keys);
// A left click that hits no registered rectangle and lies outside
// (x1, y1)-(x2, y2) gives these keys (an open pull-down closes). It lasts
// like a registration of that rectangle.
void RegisterClickOutside(int x1, int y1, int x2, int y2, std::initializer_list<PcKey> keys);
// Drops every registration whose rectangle lies wholly inside (x1, y1)-(x2, y2)
// without drawing there (a part of the screen that stops taking clicks).
void ForgetClicks(int x1, int y1, int x2, int y2);
// The keys a left click at screen pixel (x, y) stands for.
ClickKeys ClickAt(int x, int y);

// ---------------------------------------------------------------------------
// [SECTION] Speaker and clock
// ---------------------------------------------------------------------------

void ToneOn(int freq_hz);
void ToneOff();
// Waits exactly this many milliseconds (the screen is shown meanwhile).
void Delay(int duration_ms);

struct TimeOfDay {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t hundredths;
};
// The time of day moves in PC clock ticks of about 55 ms.
TimeOfDay GetTime();
struct CalendarDate {
  uint16_t year;
  uint8_t month;  // 1..12
  uint8_t day;    // 1..31
};
CalendarDate GetDate();

// ---------------------------------------------------------------------------
// [SECTION] Data files
// ---------------------------------------------------------------------------

// Run-time I/O error numbers, as exit codes.
enum IoError : int {
  IoFileNotFound = 2,
  IoPathNotFound = 3,
  IoTooManyFiles = 4,
  IoAccessDenied = 5,
  IoReadPastEnd = 100,
  IoWriteFailed = 101,
};

// Ends the program at once: one line on standard error naming the file and
// the operation, exit code `code`. Used for every data file failure, and for
// a file whose contents are out of range (a damaged file). With `cause`
// (an errno value, 0 for none) the line ends with what the system said.
[[noreturn]] void IoErrorStop(int code, const std::string& file_name, const char* operation, int cause = 0);
// The backend's way of showing a file-error stop to a person (a message box
// of the window), called with the error line before the program ends; none
// by default (the line on standard error is all).
using IoErrorNotice = void (*)(const std::string& message);
void SetIoErrorNotice(IoErrorNotice notice);
// Called each time a set of files is consistent on disk again after a
// change: the end of every write-locked operation (a student file operation,
// the settings write). A backend that keeps the files elsewhere as well
// copies them from here; none by default.
using FilesSettledHook = void (*)();
void SetFilesSettledHook(FilesSettledHook hook);
// Something a person should know about the data files that does not stop
// the tutor (a file made again, a damaged file kept aside): one line on
// standard error, and the backend's notice (a message box of the window).
void FileWarning(const std::string& message);
void SetFileWarningNotice(IoErrorNotice notice);
// True when a file stands under the name (a link that leads nowhere counts as
// none).
bool FileExists(const std::string& name);
// True when the file exists and its permissions let it be written.
bool FileWritable(const std::string& name);

// A file of fixed-size records in the working directory. Every operation is
// checked; a failure is an IoErrorStop. Transfers are unbuffered: each write
// reaches the file before the call returns, in the order of the calls.
struct RecordFile {
  std::FILE* handle = nullptr;
  std::string name;    // the name the program knows the file by
  std::string path;    // where it is written (a temporary name while replacing)
  std::string target;  // while replacing: the file renamed over (a link's target)
  int record_size = 1;
  bool replacing = false;
  bool locked = false;  // holds a write lock: closing it settles the files
};
// Opens an existing file for reading and writing (reading only when
// read_only is set).
void OpenRecordFile(RecordFile& file, const std::string& name, int record_size, bool read_only = false);
// The same, holding an fcntl lock on the whole file until it is closed:
// shared when read_only, else exclusive; it waits for another program's
// lock. When the name was given to a new file meanwhile (a rebuild renamed
// one over it), the new file is opened and locked instead. Closing any other
// handle of the same file in this program would drop the lock: open the
// file once while it is locked.
void OpenLockedRecordFile(RecordFile& file, const std::string& name, int record_size, bool read_only);
// Creates or truncates the file.
void CreateRecordFile(RecordFile& file, const std::string& name, int record_size);
// Creates the file under a new unique temporary name beside it (beside the
// target when `name` is a symbolic link); CloseRecordFile renames it over the
// old file once it is complete and flushed to disk, so a failure or a crash
// before that leaves the old file whole. A read-only old file is not
// replaced (I/O error 5).
void CreateReplacingFile(RecordFile& file, const std::string& name, int record_size);
// Removes what a rewrite of `name` killed midway left behind: its
// temporary files beside the file (or its link's target). Only while the
// caller holds the write lock under which every rewrite of `name` is made,
// so that no other program's rewrite is in progress.
void RemoveLeftTemporaries(const std::string& name);
// Reads record n into data (record_size bytes); a short read is error 100.
void ReadRecord(RecordFile& file, int32_t n, uint8_t* data);
// The whole file from its start, whole records only.
void ReadAllRecords(RecordFile& file, std::vector<uint8_t>& bytes);
void WriteRecord(RecordFile& file, int32_t n, const uint8_t* data);
// Everything written so far is on the disk before the next write starts.
void SyncRecordFile(RecordFile& file);
void CloseRecordFile(RecordFile& file);
// Copies the open file's bytes, as they are, to a new file beside it named
// after it with ".damaged-YYYYMMDD-HHMMSS" (and "-2", "-3" ... when that
// name is taken): an earlier copy is never written over. Gives the new name.
// The copy is read through the open handle, so a lock held on it stays.
std::string KeepDamagedCopy(RecordFile& file);

// A DOS text file read line by line (CR LF or LF endings).
struct TextFile {
  std::FILE* handle = nullptr;
  std::string name;
};
void OpenTextFile(TextFile& file, const std::string& name);
// Reads the next line into `line`, cut to max_length bytes (the rest of the
// line is skipped). At the end of the file it gives an empty line and false.
bool ReadTextLine(TextFile& file, std::string& line, size_t max_length = 128);
bool TextAtEnd(TextFile& file);
void RewindTextFile(TextFile& file);
void CloseTextFile(TextFile& file);

// Whole-file helpers for small files (the settings, the big fonts). With
// `lock`, the old file (when there is one) is write-locked while it is
// replaced, so that two programs writing it take turns; the files are then
// settled once it is in place.
void ReadFileBytes(const std::string& name, uint8_t* data, size_t count);
void WriteFileReplacing(const std::string& name, const uint8_t* data, size_t count, bool lock = false);

// A file that grows by whole lines (the typed-line history), beside the
// checked files: a failure here is told to the caller, never a stop.
// Appends one line (its bytes, ending with LF) in one write, creating the
// file when it is missing; when the file does not end with an LF (a line cut
// short), one goes first. The caller holds the lock under which the file is
// written. False on failure, with the errno value in `cause`.
bool AppendFileLine(const std::string& name, const char* data, size_t count, int& cause);
// Reads up to `count` bytes from byte `offset` on; `got` is how many (0 at
// the end). False when the file is missing or cannot be read.
bool ReadFilePart(const std::string& name, uint64_t offset, uint8_t* data, size_t count, size_t& got);
// What the system said, in the words a teacher would look for.
std::string IoCauseText(int cause);

// ---------------------------------------------------------------------------
// [SECTION] Backends
// ---------------------------------------------------------------------------

// What a backend provides: how the screen reaches a person and where keys,
// time and sound come from. The drawing itself is shared.
struct Backend {
  Adapter (*detect_adapter)();
  void (*open)();
  void (*close)();
  // Shows a screen area that changed (inclusive rectangle). A change far
  // apart comes as several calls, one a rectangle, right before a wait or a
  // delay begins; a backend may send them together when it begins.
  void (*present)(const uint8_t* pixels, int x1, int y1, int x2, int y2);
  // Waits for a key up to timeout_ms, to the next clock tick when 0, or
  // forever when negative; true when one is waiting.
  bool (*wait_key)(int timeout_ms);
  PcKey (*take_key)();  // only after wait_key said yes
  void (*tone_on)(int freq_hz);
  void (*tone_off)();
  void (*delay)(int duration_ms);
  int64_t (*now_ms)();  // milliseconds since local midnight of the start date
  CalendarDate (*start_date)();
  bool (*quit_requested)();
};
void UseBackend(const Backend* backend);
const Backend* CurrentBackend();

// The headless backend is in platform/headless/headless.h, the test and
// fault hooks in platform/hooks.h.

// The real window (only in programs linked with the SDL backend).
void UseSdlBackend();

// ---------------------------------------------------------------------------
// [SECTION] Class folder
// ---------------------------------------------------------------------------

// The command line's arguments after the program's name, in UTF-8 (on
// Windows from the system's wide command line, whatever its code page).
std::vector<std::string> ProgramArguments(int argc, char** argv);
// The folder of the running program; "" when the system does not say.
std::string ProgramFolder();
// Where the installation keeps its own copy of the data files: the folder
// "data" beside kltt.exe on Windows, ../share/kltt from the program
// elsewhere.
std::string DeliveredFolder();
// The class folder to work in: `named` when given; on Windows else the
// program's own folder when a class lies there (a portable copy), else the
// folder the installation names (HKLM\Software\Kelvarind\kltt,
// ClassFolder: a lab's share), else %ProgramData%\Kelvarind\kltt. ""
// elsewhere: the current directory.
std::string ChooseClassFolder(const std::string& named);
// Makes `folder` the current directory (false, errno set, on failure).
bool EnterFolder(const std::string& folder);
// Makes the folder when missing, enters it and copies in the delivered
// files that are missing or differ; never overwrites the settings or the
// students. False with `error` (naming the folder or file and the cause)
// when the class cannot be opened; a failed copy is an IoErrorStop.
bool OpenClassFolder(const std::string& folder, const std::string& delivered, std::string& error);

}  // namespace plat
