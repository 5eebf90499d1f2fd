// Text that came from outside the program (an environment variable) made
// safe to write to a terminal: nothing in it can move the cursor, change a
// mode, set a title or start a sequence. Control characters are shown in
// caret form (ESC as ^[, DEL as ^?, the C1 controls as the ESC pair they
// stand for, so CSI is ^[[), and every byte that is not part of a valid
// UTF-8 sequence as U+FFFD. Valid printable UTF-8 passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace velqua {

std::string VisibleText(std::string_view text);

}  // namespace velqua
