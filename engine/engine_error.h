// ZOLKtoPDSerror: the error a conversion ends with. It turns a status code into the message the
// user sees: the job file's base name, two blanks, the text of the code from the subsystem that
// owns it (catalogue, ZOLK reader, KEBO reader, or the engine's own table), two newlines.
//
// Owners by code: -1020 to -1000 and -1170 the catalogue ("DB_ERROR: <text>.", the failure it
// recorded), -461 to -1 the ZOLK reader (also the catalogue's name codes -149 to -145), -612 to
// -500 the KEBO reader; every other code the engine's table, where a code without a text reads
// "Error code <code> not found.". Code -479 is the only warning; every other code is fatal.
//
// The object is made on the heap and thrown as a pointer by ZOLKtoPDSdata::processErrorCode in
// the window; whoever catches it deletes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The engine's own status codes (the texts are in the engine's table).
enum EngineErrorCode : int {
  Z2P_NO_DATA_ITEMS = -462,
  Z2P_UNKNOWN_HIERARCHY = -463,
  Z2P_PROMOTE_LIST_FAILED = -464,
  Z2P_PROMOTION_FAILED = -465,
  Z2P_UNKNOWN_PITCH_HIERARCHY = -466,
  Z2P_QVT_FLAG_UNREADABLE = -467,
  Z2P_NO_ROW_MEMORY = -468,
  Z2P_NO_ROW_EXPANSION = -469,
  Z2P_NOT_POSITIONED = -470,
  Z2P_NO_UNIT_MEMORY = -471,
  Z2P_NO_MODE_COMPANION = -472,
  Z2P_NO_VALUE_MEMORY = -473,
  Z2P_REALTIME_REQUEST = -474,
  Z2P_TABLE_OPEN_FAILED = -475,
  Z2P_QVT_TABLE_OPEN_FAILED = -476,
  Z2P_LABEL_OPEN_FAILED = -477,
  Z2P_QVT_PRODUCT = -478,
  Z2P_QVT_RATE_WARNING = -479,  // the only warning
  Z2P_QVT_MIXTURE = -480,
  Z2P_QVT_PROMOTION_FAILED = -481,
  Z2P_PITCH_PROMOTION_FAILED = -482,
  Z2P_DIFFERENT_QVT_FILES = -483,
  Z2P_NO_QVT_ROW_MEMORY = -484,
  Z2P_NO_QVT_ROW_EXPANSION = -485,
  Z2P_NO_QVT_VALUE_MEMORY = -486,
  Z2P_NO_CONVERSION_MEMORY = -487,
  Z2P_NO_SCAN_MEMORY = -488,
  Z2P_NO_LAYOUT_FILE = -489,
  Z2P_END_OF_DATA = -490,  // the passes' end of data; never handed to processErrorCode
  Z2P_NOTHING_CATALOGUED = 1200,
};

class ZOLKtoPDSerror {
 public:
  // Sets the code and builds the status and message (retrieveErrorStr) for the job file at
  // jobPath.
  ZOLKtoPDSerror(int16_t code, const char *jobPath);
  // The error of a product file that was opened but could not be written: code -475 (the
  // table) or -477 (the label), with a message that says that writing failed and, for an error
  // (an errno value) other than 0, why: "<job>  Z2P_create_PDS_format_ZOLK_data_file (): Error
  // writing PDS compliant CSV format file: No space left on device.", two newlines. Other codes
  // get their usual message.
  static std::unique_ptr<ZOLKtoPDSerror> WriteFailure(int16_t code, const char *jobPath, int error);
  // The error of code whose message tells text in place of the code's text: the job file's base
  // name, two blanks, text, two newlines.
  static std::unique_ptr<ZOLKtoPDSerror> WithText(int16_t code, const char *jobPath,
                                                  const std::string &text);

  int16_t getErrorCode() const { return errorCode_; }
  void setErrorCode(int16_t code) { errorCode_ = code; }
  // 1 fatal, 0 warning.
  uint8_t getErrorStatus() const { return errorStatus_; }
  // The whole message, ending with its two newlines.
  const char *getErrorString() const { return errorString_.c_str(); }

  // Builds the status and the message of the code for the job file at jobPath: its base name
  // (the text behind the last '/', the whole path without one), two blanks, the owner's text
  // (cut to 4399 characters, but the catalogue's whole, since it names the file that failed) or
  // the engine's, two newlines. The message has no length limit, whatever the length of the
  // path.
  void retrieveErrorStr(const char *jobPath);

  // The text of an owner other than the engine into text (size bytes, cut to size - 1
  // characters, terminated when size > 0): 1, or 0 when no owner's range holds the code
  // (the MUBE reader owns only its status for a description that does not parse).
  static int get_error_str(int16_t code, char *text, size_t size);

 private:
  // Sets the message: the job file's base name, two blanks, text, two newlines.
  void SetMessage(const char *jobPath, const std::string &text);

  int16_t errorCode_;
  uint8_t errorStatus_ = 1;
  std::string errorString_;
};
