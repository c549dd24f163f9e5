/*
 * Wraps the fallible libjpeg calls around a VmJpegErrorManager. init_error_manager installs the
 * error callbacks and the scan-limit monitor. Each wrapper casts cinfo->err back to the whole
 * manager, which works because pub is its first member, so the manager given at creation must
 * outlive cinfo. A create function must run before any other wrapper, since it points cinfo->err
 * at the manager that they read.
 */
#include "jpeg_guard.h"

#include <string.h>

static void on_error_exit(j_common_ptr cinfo) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  (*cinfo->err->format_message)(cinfo, err->message);
  /* Control returns from the setjmp of whichever wrapper is active, which then returns -1. */
  longjmp(err->jump, 1);
}

/* Warnings (level -1) are counted; trace messages (level >= 0) are dropped. */
static void on_emit_message(j_common_ptr cinfo, int msg_level) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (msg_level >= 0) return;
  /* Only the latest warning's code is kept; the library's own counter is kept in step as well. */
  err->warnings++;
  err->last_code = cinfo->err->msg_code;
  cinfo->err->num_warnings++;
}

/* Empty, so the library prints nothing. */
static void on_output_message(j_common_ptr cinfo) { (void)cinfo; }

static void on_progress(j_common_ptr cinfo) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  /* A progressive file fails once the monitor runs during scan 501. */
  if (cinfo->is_decompressor && ((j_decompress_ptr)cinfo)->input_scan_number > VM_JPEG_MAX_SCANS) {
    err->too_many_scans = 1;
    strcpy(err->message, "Too many progressive scans");
    longjmp(err->jump, 1);
  }
}

static void init_error_manager(VmJpegErrorManager* err) {
  /* Zeroing leaves an empty message when no fatal error has occurred, and why() falls back to its
     generic text in that case. */
  memset(err, 0, sizeof *err);
  /* Fills the standard handlers first; the overrides below replace only four of them. */
  jpeg_std_error(&err->pub);
  err->pub.error_exit = on_error_exit;
  err->pub.emit_message = on_emit_message;
  err->pub.output_message = on_output_message;
  /* Only the decompressor is given this monitor; the compressor never gets it. */
  err->progress.progress_monitor = on_progress;
}

int vm_jpeg_create_decompress(j_decompress_ptr cinfo, VmJpegErrorManager* err) {
  init_error_manager(err);
  cinfo->err = &err->pub;
  /* The jump target is set after cinfo->err points at the manager, because jpeg_create_decompress
     may already report an error. */
  if (setjmp(err->jump)) return -1;
  jpeg_create_decompress(cinfo);
  /* Set after creation, which clears the struct apart from err. */
  cinfo->progress = &err->progress;
  /* A limit of 0xFFFF keeps each marker whole for the marker list. */
  jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
  for (int marker = JPEG_APP0; marker <= JPEG_APP0 + 15; ++marker) jpeg_save_markers(cinfo, marker, 0xFFFF);
  return 0;
}

int vm_jpeg_read_header(j_decompress_ptr cinfo, int require_image, int* result) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  *result = jpeg_read_header(cinfo, require_image ? TRUE : FALSE);
  return 0;
}

int vm_jpeg_has_multiple_scans(j_decompress_ptr cinfo, int* result) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  *result = jpeg_has_multiple_scans(cinfo) ? 1 : 0;
  return 0;
}

int vm_jpeg_start_decompress(j_decompress_ptr cinfo) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  jpeg_start_decompress(cinfo);
  return 0;
}

int vm_jpeg_read_scanlines(j_decompress_ptr cinfo, JSAMPARRAY rows, JDIMENSION max_rows, JDIMENSION* rows_read) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  *rows_read = 0;
  if (setjmp(err->jump)) return -1;
  *rows_read = jpeg_read_scanlines(cinfo, rows, max_rows);
  return 0;
}

int vm_jpeg_finish_decompress(j_decompress_ptr cinfo) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  jpeg_finish_decompress(cinfo);
  return 0;
}

int vm_jpeg_create_compress(j_compress_ptr cinfo, VmJpegErrorManager* err) {
  init_error_manager(err);
  cinfo->err = &err->pub;
  if (setjmp(err->jump)) return -1;
  jpeg_create_compress(cinfo);
  return 0;
}

int vm_jpeg_setup_compress(j_compress_ptr cinfo, const VmJpegWriteSettings* s) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  cinfo->in_color_space = s->in_color_space;
  cinfo->input_components = s->input_components;
  /* jpeg_set_defaults depends on in_color_space and resets the colour space and quality, so it
     must come between these steps. */
  jpeg_set_defaults(cinfo);
  jpeg_set_colorspace(cinfo, s->file_color_space);
  /* Unit 1 means dots per inch, matching the settings' densities. */
  cinfo->density_unit = 1;
  cinfo->X_density = s->x_density;
  cinfo->Y_density = s->y_density;
  cinfo->dct_method = s->dct_method;
  cinfo->optimize_coding = s->optimize_coding ? TRUE : FALSE;
  cinfo->smoothing_factor = s->smoothing_factor;
  /* TRUE limits the quantisation tables to baseline values. */
  jpeg_set_quality(cinfo, s->quality, TRUE);
  /* Only the luma sampling is chosen, and chroma stays 1 x 1, so luma 2 x 2 gives 4:2:0. */
  if (s->file_color_space == JCS_YCbCr) {
    cinfo->comp_info[0].h_samp_factor = s->luma_h_samp;
    cinfo->comp_info[0].v_samp_factor = s->luma_v_samp;
    cinfo->comp_info[1].h_samp_factor = cinfo->comp_info[1].v_samp_factor = 1;
    cinfo->comp_info[2].h_samp_factor = cinfo->comp_info[2].v_samp_factor = 1;
  }
  /* The progressive script is built from the components already set up, so this comes last. */
  if (s->progressive) jpeg_simple_progression(cinfo);
  return 0;
}

int vm_jpeg_start_compress(j_compress_ptr cinfo) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  jpeg_start_compress(cinfo, TRUE);
  return 0;
}

/* libjpeg accepts markers only after start_compress and before the first scanline. */
int vm_jpeg_write_marker(j_compress_ptr cinfo, int marker, const JOCTET* data, unsigned int length) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  jpeg_write_marker(cinfo, marker, data, length);
  return 0;
}

int vm_jpeg_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  jpeg_write_scanlines(cinfo, rows, count);
  return 0;
}

int vm_jpeg_finish_compress(j_compress_ptr cinfo) {
  VmJpegErrorManager* err = (VmJpegErrorManager*)cinfo->err;
  if (setjmp(err->jump)) return -1;
  jpeg_finish_compress(cinfo);
  return 0;
}
