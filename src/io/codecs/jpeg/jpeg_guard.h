/* The only place that calls libjpeg functions that can fail. The library reports a fatal
 * error by calling error_exit, which must not return; the binding's error_exit jumps back
 * with longjmp. Each function here sets the jump target, makes one library call and returns
 * 0 on success or -1 after a fatal error, so the jump never crosses a C++ frame: these are C
 * functions without objects that need destruction, and the C++ side only sees return values.
 *
 * The error manager also counts warnings (corrupt but recoverable data, a premature end of
 * file), keeps the text of the fatal error, and limits the number of scans of a progressive
 * file: every scan is a pass over the whole image, so a file of thousands of tiny scans
 * would otherwise take hours to decode. */
#ifndef VM_JPEG_GUARD_H
#define VM_JPEG_GUARD_H

#include <setjmp.h>
#include <stdio.h>

#include <jpeglib.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { VM_JPEG_MAX_SCANS = 500 };

typedef struct VmJpegErrorManager {
  struct jpeg_error_mgr pub;
  struct jpeg_progress_mgr progress; /* the scan limit */
  jmp_buf jump;
  int warnings;     /* warnings emitted by the library */
  int last_code;    /* message code of the last warning */
  int too_many_scans;
  char message[JMSG_LENGTH_MAX]; /* text of the fatal error */
} VmJpegErrorManager;

/* Settings of the compressor, applied in one guarded call. The library's defaults for the
 * file colour space stay (its JFIF marker for grey and YCbCr, its Adobe marker for RGB, CMYK
 * and YCCK). */
typedef struct VmJpegWriteSettings {
  J_COLOR_SPACE in_color_space;   /* what the rows hold */
  int input_components;
  J_COLOR_SPACE file_color_space; /* what the file stores */
  int quality;
  J_DCT_METHOD dct_method;
  int optimize_coding;
  int smoothing_factor;
  int luma_h_samp, luma_v_samp;   /* YCbCr only */
  int progressive;
  UINT16 x_density, y_density;    /* dots per inch */
} VmJpegWriteSettings;

/* Creates the decompressor; it saves COM and APP0..APP15 markers whole. */
int vm_jpeg_create_decompress(j_decompress_ptr cinfo, VmJpegErrorManager* err);
int vm_jpeg_read_header(j_decompress_ptr cinfo, int require_image, int* result);
int vm_jpeg_has_multiple_scans(j_decompress_ptr cinfo, int* result);
int vm_jpeg_start_decompress(j_decompress_ptr cinfo);
int vm_jpeg_read_scanlines(j_decompress_ptr cinfo, JSAMPARRAY rows, JDIMENSION max_rows, JDIMENSION* rows_read);
int vm_jpeg_finish_decompress(j_decompress_ptr cinfo);

int vm_jpeg_create_compress(j_compress_ptr cinfo, VmJpegErrorManager* err);
int vm_jpeg_setup_compress(j_compress_ptr cinfo, const VmJpegWriteSettings* settings);
int vm_jpeg_start_compress(j_compress_ptr cinfo);
int vm_jpeg_write_marker(j_compress_ptr cinfo, int marker, const JOCTET* data, unsigned int length);
int vm_jpeg_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count);
int vm_jpeg_finish_compress(j_compress_ptr cinfo);

#ifdef __cplusplus
}
#endif

#endif
