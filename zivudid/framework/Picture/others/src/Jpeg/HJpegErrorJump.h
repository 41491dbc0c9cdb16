#pragma once
// libjpeg reports fatal errors by calling error_exit, which must not return:
// the coders jump back to their own set-up point and keep the message.
#include <csetjmp>

#include <jpeglib.h>

struct HJpegErrorJump {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200];
};

inline void HJpegErrorExit(j_common_ptr cinfo) {
  HJpegErrorJump* err = reinterpret_cast<HJpegErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

// Warnings are kept, not printed.
inline void HJpegOutputMessage(j_common_ptr cinfo) {
  HJpegErrorJump* err = reinterpret_cast<HJpegErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
}
