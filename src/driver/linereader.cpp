// Console line reader: the console's line rules over the byte reader.
#include "driver/linereader.hpp"

namespace tess {

ByteReader& ConsoleBytes() {
    static ByteReader reader(0);
    return reader;
}

bool ReadInputLine(char (&line)[LineChars + 1]) {
    ByteReader& in = ConsoleBytes();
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

bool InputLineBuffered() { return ConsoleBytes().LineBuffered(); }

void ResetLineReader(int fd) { ConsoleBytes().Reset(fd); }

void PreloadInput(const char* bytes, int count) { ConsoleBytes().Preload(bytes, count); }

int LineReaderFd() { return ConsoleBytes().Fd(); }

}  // namespace tess
