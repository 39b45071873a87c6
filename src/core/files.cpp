#include "core/files.hpp"
FileHandle openTextFile(const std::string&) { return 0; }
std::string readTextField(FileHandle) { return {}; }
int32_t readIntField(FileHandle) { return 0; }
bool atEndOfFile(FileHandle) { return true; }
void closeFile(FileHandle) {}
void closeAllFiles() {}
FileHandle openRecordFile(const std::string&) { return 0; }
void readBytes(FileHandle, void*, int) {}
void writeBytes(FileHandle, const void*, int) {}
