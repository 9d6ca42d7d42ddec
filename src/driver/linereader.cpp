// Console line reader: the console's line rules over the byte reader.
#include "driver/linereader.hpp"

#include "driver/game.hpp"

namespace tess {

bool ReadConsoleLine(ByteReader& in, char (&line)[LineChars + 1]) {
    int kept = 0;       // characters stored in line
    int rawLength = 0;  // characters of the line seen, saturating above LineChars
    for (;;) {
        char c = 0;
        if (!in.NextByte(c)) {
            // A last line without its line feed still counts as a line.
            line[kept] = '\0';
            return rawLength > 0;
        }
        if (c == '\n') {
            // "\r\n" ends a line too; a "\r" cut off with the tail of a long
            // line was never stored.
            if (rawLength > 0 && rawLength <= LineChars && line[kept - 1] == '\r') --kept;
            line[kept] = '\0';
            return true;
        }
        if (kept < LineChars) line[kept++] = c;
        if (rawLength <= LineChars) ++rawLength;
    }
}

bool ConsoleGame::ReadInputLine(char (&line)[LineChars + 1]) {
    return ReadConsoleLine(*input_, line);
}

bool ConsoleGame::InputLineBuffered() const { return input_->LineBuffered(); }

void ConsoleGame::ResetLineReader(int fd) { input_->Reset(fd); }

int ConsoleGame::LineReaderFd() const { return input_->Fd(); }

}  // namespace tess
