#include "platform/terminal/terminal_renderer.h"

#include <algorithm>
#include <array>

#include "platform/terminal/pc_charset.h"
#include "platform/terminal/xterm_colours.h"

namespace velqua {

namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kCursorShow = "\x1b[?25h";
constexpr std::string_view kCursorHide = "\x1b[?25l";
constexpr std::string_view kResetColours = "\x1b[m";
constexpr std::string_view kEraseBelow = "\x1b[J";  // from the cursor to the window's end
constexpr std::uint8_t kPcDefaultAttribute = 0x07;

// PC palette index to ANSI colour index: the PC counts blue as bit 0, ANSI
// counts red.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint8_t ForegroundOf(std::uint8_t attribute) {
  return attribute & 0x0F;
}
std::uint8_t BackgroundOf(std::uint8_t attribute) {
  return (attribute >> 4) & 0x07;
}
bool BlinkOf(std::uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

std::string Csi(int count, char final) {
  std::string text = "\x1b[";
  if (count != 1) {
    text += std::to_string(count);
  }
  text += final;
  return text;
}

std::string CursorPosition(CellPosition at) {
  if (at.column == 1) {
    return at.row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(at.row) + "H";
  }
  return "\x1b[" + std::to_string(at.row) + ";" + std::to_string(at.column) + "H";
}

const std::string& Shorter(const std::string& a, const std::string& b) {
  return b.size() < a.size() ? b : a;
}

}  // namespace

TerminalRenderer::TerminalRenderer(RendererOptions options) : options_(options) {}

void TerminalRenderer::SetWindow(int rows, int columns) {
  windowRows_ = rows > 0 ? rows : kScreenRows;
  windowColumns_ = columns > 0 ? columns : kScreenColumns;
}

int TerminalRenderer::VisibleRows() const {
  return std::min(windowRows_, kScreenRows);
}
int TerminalRenderer::VisibleColumns() const {
  return std::min(windowColumns_, kScreenColumns);
}

bool TerminalRenderer::Visible(int index) const {
  return index / kScreenColumns < VisibleRows() && index % kScreenColumns < VisibleColumns();
}

void TerminalRenderer::Invalidate() {
  stale_ = owned_;
  placed_.reset();
  cursorHidden_ = false;  // giving the terminal back showed it
  pen_ = Pen{};
}

void TerminalRenderer::MarkWritten(int firstCell, int cellCount) {
  const int end = std::min(firstCell + cellCount, kScreenCells);
  for (int i = std::max(firstCell, 0); i < end; ++i) {
    owned_.set(static_cast<std::size_t>(i));
    stale_.set(static_cast<std::size_t>(i));
  }
}

std::optional<DisplayCursor> TerminalRenderer::TargetCursor() const {
  if (lastCursor_) {
    return lastCursor_;
  }
  if (home_) {
    return DisplayCursor{*home_, !cursorHidden_};
  }
  return std::nullopt;
}

CellPosition TerminalRenderer::OnWindow(CellPosition position) const {
  return CellPosition{std::clamp(position.row, 1, windowRows_),
                      std::clamp(position.column, 1, windowColumns_)};
}

// Whether the terminal's cursor already is as the target wants it: a hidden
// one may stand anywhere.
bool TerminalRenderer::CursorSettled(const std::optional<DisplayCursor>& target) const {
  if (!target) {
    return true;
  }
  if (!target->visible) {
    return cursorHidden_;
  }
  return !cursorHidden_ && placed_ == OnWindow(target->position);
}

std::string TerminalRenderer::Present(const CellGrid& cells,
                                      const std::optional<DisplayCursor>& cursor) {
  CellMask draw;
  for (int i = 0; i < kScreenCells; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (cells[index] != front_[index]) {
      owned_.set(index);
      stale_.set(index);
    }
    draw[index] = stale_[index] && Visible(i);
  }
  front_ = cells;
  if (cursor && cursor != lastCursor_) {
    lastCursor_ = cursor;
    handedOver_ = false;
  }
  const auto target = TargetCursor();
  if (draw.none() && CursorSettled(target)) {
    return {};
  }
  BeginFrame();
  for (int i = 0; i < kScreenCells; ++i) {
    if (draw[static_cast<std::size_t>(i)]) {
      DrawCell(i);
    }
  }
  return EndFrame(target);
}

std::string TerminalRenderer::ClearWhole(std::uint8_t attribute) {
  BeginFrame();
  if (attribute == kPcDefaultAttribute) {
    // Grey on black is the PC's own default: here the terminal's own stands
    // for it, so that a light theme gets its window back as it was.
    out_ += kResetColours;
    pen_ = Pen::TerminalDefault();
  } else {
    SetPen(attribute);
  }
  out_ += "\x1b[2J";
  drawnCells_ = kScreenCells;
  front_.fill(Cell{32, attribute});
  owned_.set();
  stale_.reset();
  pictureStands_ = false;
  return EndFrame(TargetCursor());
}

std::string TerminalRenderer::GiveBackCursor(CellPosition position) {
  // Another writer's text (an error report) came last: the cursor stays
  // where it ended, below it, so that the shell's prompt does not land on it.
  const bool stayAfterOtherText = handedOver_;
  BeginFrame();
  if (!PenIsDefault()) {
    out_ += kResetColours;
    pen_ = Pen::TerminalDefault();
  }
  if (stayAfterOtherText) {
    lastCursor_.reset();
    placed_.reset();
    cursorHidden_ = false;
    out_ += kCursorShow;
    return std::move(out_);
  }
  // A picture left standing on a taller window: the prompt goes under it,
  // on rows erased to the end of the window (in the terminal's own colours),
  // so that it does not mix with what an earlier command left there.
  const bool under = pictureStands_ && windowRows_ > kScreenRows;
  if (under) {
    position = CellPosition{kScreenRows + 1, 1};
  }
  lastCursor_ = DisplayCursor{position, true};
  cursorHidden_ = true;  // shown whatever else showed or hid it meanwhile
  std::string frame = EndFrame(lastCursor_);
  if (under) {
    frame += kEraseBelow;
  }
  return frame;
}

bool TerminalRenderer::HoldsBackDrawing(std::string_view frame) {
  return frame.starts_with(kSyncBegin);
}

std::string TerminalRenderer::HandOver() {
  if (handedOver_) {
    return {};
  }
  BeginFrame();
  handedOver_ = true;
  if (!PenIsDefault()) {
    out_ += kResetColours;
  }
  if (const auto target = TargetCursor()) {
    MoveTo(OnWindow(target->position));
  }
  // The other writer may leave the colours and the cursor anywhere.
  pen_ = Pen{};
  placed_.reset();
  return std::move(out_);
}

void TerminalRenderer::BeginFrame() {
  handedOver_ = false;
  out_.clear();
  drawnCells_ = 0;
  at_.reset();
}

bool TerminalRenderer::PenIsDefault() const {
  return pen_ == Pen::TerminalDefault();
}

std::string TerminalRenderer::EndFrame(const std::optional<DisplayCursor>& target) {
  const bool place = target && (drawnCells_ > 0 || target->visible);
  if (place) {
    MoveTo(OnWindow(target->position));
  }
  if (target && target->visible == cursorHidden_) {
    out_ += target->visible ? kCursorShow : kCursorHide;
    cursorHidden_ = !target->visible;
  }
  if (drawnCells_ > 0 || place) {
    placed_ = at_;
  }
  if (drawnCells_ <= 1) {
    return std::move(out_);  // a cursor or one cell cannot tear
  }
  std::string frame;
  frame.reserve(kSyncBegin.size() + out_.size() + kSyncEnd.size());
  frame.append(kSyncBegin).append(out_).append(kSyncEnd);
  return frame;
}

void TerminalRenderer::DrawCell(int index) {
  const auto i = static_cast<std::size_t>(index);
  const Cell cell = front_[i];
  const CellPosition position{index / kScreenColumns + 1, index % kScreenColumns + 1};
  MoveTo(position);
  SetPen(cell.attribute);
  AppendGlyph(out_, cell.character);
  ++drawnCells_;
  stale_.reset(i);
  pictureStands_ = true;
  // In the last column the terminal waits to wrap; where it stands then
  // differs between terminals, so the next move is absolute.
  if (position.column >= VisibleColumns()) {
    at_.reset();
  } else {
    at_ = CellPosition{position.row, position.column + 1};
  }
}

void TerminalRenderer::MoveTo(CellPosition to) {
  if (at_ == to) {
    return;
  }
  std::string absolute = CursorPosition(to);
  if (at_) {
    // Relative moves never scroll: CUD and CUU stop at the margins, and BS
    // and CR stay on the row.
    const std::string relative =
        VerticalMove(at_->row, to.row) + HorizontalMove(to.row, at_->column, to.column);
    absolute = Shorter(absolute, relative);
  }
  out_ += absolute;
  at_ = to;
}

std::string TerminalRenderer::VerticalMove(int fromRow, int toRow) const {
  if (toRow == fromRow) {
    return {};
  }
  return toRow > fromRow ? Csi(toRow - fromRow, 'B') : Csi(fromRow - toRow, 'A');
}

std::string TerminalRenderer::HorizontalMove(int row, int fromColumn, int toColumn) const {
  if (toColumn == fromColumn) {
    return {};
  }
  if (toColumn > fromColumn) {
    const std::string forward = Csi(toColumn - fromColumn, 'C');
    const auto rewrite = Rewrite(row, fromColumn, toColumn);
    return rewrite ? Shorter(forward, *rewrite) : forward;
  }
  std::string back = Csi(fromColumn - toColumn, 'D');
  if (fromColumn - toColumn <= 2) {
    back = Shorter(back, std::string(static_cast<std::size_t>(fromColumn - toColumn), '\b'));
  }
  std::string home = "\r";
  if (toColumn > 1) {
    home += HorizontalMove(row, 1, toColumn);
  }
  return Shorter(back, home);
}

// Writing the cells between again moves the cursor too, where the terminal
// already shows them and the pen draws them as they are. Beyond the 80 x 25
// cells (a taller or wider window's cursor at start) there is nothing known
// to write.
std::optional<std::string> TerminalRenderer::Rewrite(int row, int fromColumn, int toColumn) const {
  if (row > VisibleRows() || toColumn - 1 > VisibleColumns()) {
    return std::nullopt;
  }
  std::string text;
  for (int column = fromColumn; column < toColumn; ++column) {
    const auto i = static_cast<std::size_t>(CellIndex(row, column));
    const Cell cell = front_[i];
    if (!owned_[i] || stale_[i] || !PenShows(cell.attribute)) {
      return std::nullopt;
    }
    AppendGlyph(text, cell.character);
    if (text.size() > 8) {
      return std::nullopt;
    }
  }
  return text;
}

bool TerminalRenderer::PenShows(std::uint8_t attribute) const {
  return pen_.background == BackgroundOf(attribute) && pen_.foreground == ForegroundOf(attribute) &&
         pen_.blink == BlinkOf(attribute);
}

// Blanks get their foreground and blink too: a terminal draws its cursor
// in the cell's foreground colour, as the PC does.
void TerminalRenderer::SetPen(std::uint8_t attribute) {
  std::string sgr;
  if (!pen_.known) {
    sgr = "0";
    pen_ = Pen::TerminalDefault();
  }
  const auto add = [&sgr](std::string_view parameter) {
    if (!sgr.empty()) {
      sgr += ';';
    }
    sgr += parameter;
  };
  if (pen_.background != BackgroundOf(attribute)) {
    std::string colour;
    AppendColour(colour, false, BackgroundOf(attribute));
    add(colour);
    pen_.background = BackgroundOf(attribute);
  }
  if (pen_.foreground != ForegroundOf(attribute)) {
    std::string colour;
    AppendColour(colour, true, ForegroundOf(attribute));
    add(colour);
    pen_.foreground = ForegroundOf(attribute);
  }
  if (pen_.blink != BlinkOf(attribute)) {
    add(BlinkOf(attribute) ? "5" : "25");
    pen_.blink = BlinkOf(attribute);
  }
  if (!sgr.empty()) {
    out_ += "\x1b[" + sgr + "m";
  }
}

void TerminalRenderer::AppendColour(std::string& sgr, bool foreground, std::uint8_t colour) const {
  if (options_.colours == ColourMode::Xterm256) {
    sgr += foreground ? "38;5;" : "48;5;";
    sgr += std::to_string(kXtermOfPc[colour]);
    return;
  }
  if (options_.colours == ColourMode::TrueColour) {
    const Rgb& rgb = kVgaPalette[colour];
    sgr += foreground ? "38;2;" : "48;2;";
    sgr += std::to_string(int{rgb.red}) + ";" + std::to_string(int{rgb.green}) + ";" +
           std::to_string(int{rgb.blue});
    return;
  }
  const int ansi = kAnsiOfPc[colour & 7u];
  if (!foreground) {
    sgr += std::to_string(40 + ansi);
  } else if (options_.colours == ColourMode::BoldBright) {
    sgr += (colour >= 8 ? "1;" : "22;") + std::to_string(30 + ansi);
  } else {
    sgr += std::to_string((colour >= 8 ? 90 : 30) + ansi);
  }
}

void TerminalRenderer::AppendGlyph(std::string& out, std::uint8_t character) const {
  if (options_.utf8) {
    AppendUtf8(out, PcCharacterToUnicode(character));
  } else {
    out += PcCharacterToAscii(character);
  }
}

}  // namespace velqua
