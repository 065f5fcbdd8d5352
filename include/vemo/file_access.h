/* The table of routines through which every reader and writer reaches its file. */
#pragma once

#include "vemo/api.h"

enum {
  ZCMN_MFAL_READ = 0,       /* open mode: read only. Only bit 0 of a mode counts. */
  ZCMN_MFAL_CREATE = 1,     /* open mode: read and write; the file is created, or emptied if it exists */
  ZCMN_MFAL_PATH_SIZE = 512 /* room for a path, with its NUL */
};

/* A reader copies the table and opens a handle of its own, so no two readers share a file position. The path
 * is not copied: it must outlive them. tell, seek, skip and size return 0 or -1. */
typedef struct zcmn_mfal {
  /* A new handle on `table->path`, or null, also for what is not a regular file (a pipe, a device, a folder).
   */
  void* (*open)(const struct zcmn_mfal* table, int32_t mode);
  void (*close)(void* handle);
  /* The bytes read: fewer than asked near the end of the file, 0 at the end, -1 on an error. */
  int32_t (*read)(void* handle, void* buffer, uint32_t length);
  /* The bytes written, or -1. */
  int32_t (*write)(void* handle, const void* buffer, uint32_t length);
  int (*tell)(void* handle, int64_t* position);
  int (*seek)(void* handle, const int64_t* position);
  /* Moves forward; fails for a distance below 1. */
  int (*skip)(void* handle, const int64_t* distance);
  /* Leaves the position where it is. */
  int (*size)(void* handle, int64_t* size);
  char* path;
} zcmn_mfal;

/* Asked by a reader between the steps of a long search through its file: a nonzero answer gives the search
 * up, as if the file ended there. `is_stopped` may be null, and then nothing stops a search. */
typedef struct zcmn_stop {
  int32_t (*is_stopped)(const void* user);
  const void* user;
} zcmn_stop;

/* Fills `table` with routines over a file descriptor and a copy of `path`. Returns 0, or -1 for a null table
 * or path, a path of ZCMN_MFAL_PATH_SIZE characters or more, or no memory. */
VEMO_API int zcmn_mfal_init(zcmn_mfal* table, const char* path);

/* Frees the path of a table that zcmn_mfal_init filled, and clears the table. Null is ignored. */
VEMO_API void zcmn_mfal_deinit(zcmn_mfal* table);
