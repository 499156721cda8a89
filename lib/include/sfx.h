/* libsfx: reads self-extracting files and the archives inside them with the self-extracting
 * program's own code: the same member walk, the same decoders and the same CRC decision.
 *
 * Every handle is independent: the library keeps no process-wide state, so two threads may each
 * use handles of their own at the same time (one handle is used by one thread at a time). No
 * function prints, exits, installs a signal handler or touches a terminal; the walk's messages go
 * to the callbacks a caller sets.
 *
 * Texts from the archive (names, comments, messages) come as stored, in code page 437, and in the
 * fields named _utf8 as UTF-8 the way sfxtool shows them. All strings a handle gives out stay
 * valid until the handle is closed, unless said otherwise. */
#ifndef SFX_H
#define SFX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes: every function that can fail returns one (SFX_OK is 0). */
enum sfx_error {
  SFX_OK = 0,
  SFX_E_NOT_ARCHIVE = 1,  /* the file holds no archive */
  SFX_E_BAD_OFFSET = 2,   /* a self-extracting file whose ArchiveOffset points nowhere */
  SFX_E_READ = 3,         /* the file could not be opened or read */
  SFX_E_TOO_LARGE = 4,    /* larger than 4 GiB, beyond what a DOS file can be */
  SFX_E_NO_MEMORY = 5,
  SFX_E_ARGUMENT = 6,     /* a null handle or pointer, or a member index out of range */
  SFX_E_DAMAGED = 7,      /* the member's data do not expand or its CRC does not match */
  SFX_E_METHOD = 8,       /* the member is packed with a method the walk does not know */
  SFX_E_NOT_EXPANDED = 9, /* the walk never expanded the member (a name it cannot use, or damage) */
  SFX_E_WRITE = 10,       /* the write callback or the descriptor refused the bytes */
  SFX_E_BUFFER = 11       /* the caller's buffer is smaller than the member */
};

/* A fixed text for each code; never NULL ("unknown error" for a code not listed). */
const char *sfx_strerror(int code);

/* The library's version, "MAJOR.MINOR.PATCH". */
const char *sfx_version(void);

/* How the archive was found in the file. */
enum sfx_kind {
  SFX_KIND_NONE = 0,            /* no archive */
  SFX_KIND_SELF_EXTRACTING = 1, /* a self-extracting file of ours: its fields tag gives the offset */
  SFX_KIND_DOS_EXECUTABLE = 2,  /* a DOS program with the archive appended to its image */
  SFX_KIND_ARCHIVE = 3,         /* a plain archive: the file begins with it */
  SFX_KIND_FOUND_BY_HEADER = 4  /* found by scanning for a member header */
};

/* The name of a kind as sfxtool list --json writes it: "none", "self-extracting",
 * "dos-executable", "archive", "found-by-header". NULL for a value not listed. */
const char *sfx_kind_name(int kind);

typedef struct sfx_archive sfx_archive;

/* Opening reads the whole file into the handle (a DOS file is at most 4 GiB); the caller's bytes
 * or descriptor are not used after the call returns, and a descriptor is neither moved nor closed.
 * On SFX_OK *archive is a new handle. On SFX_E_NOT_ARCHIVE and SFX_E_BAD_OFFSET *archive is still
 * a handle, of kind SFX_KIND_NONE with no members, whose sfx_message() says why in full; it must be
 * closed too. On any other error *archive is NULL. */
int sfx_open_path(const char *path, sfx_archive **archive);
int sfx_open_fd(int fd, sfx_archive **archive);
int sfx_open_memory(const void *data, size_t size, sfx_archive **archive);

/* Frees the handle and everything it gave out. NULL is ignored. */
void sfx_close(sfx_archive *archive);

/* The full text of the handle's last failure (an open's, or the walk's message for a member that
 * failed), "" when nothing failed. Valid until the next call on the handle. */
const char *sfx_message(const sfx_archive *archive);

/* The kind (enum sfx_kind) and where the archive begins in the file. */
int sfx_kind(const sfx_archive *archive);
uint64_t sfx_archive_offset(const sfx_archive *archive);

/* For a self-extracting file of ours, the SelfName its stub carries (code page 437); else NULL. */
const char *sfx_self_name(const sfx_archive *archive);

/* The archive comment as the walk shows it: the stored text up to a NUL (code page 437, CR LF line
 * ends), its size in *size when size is not NULL; NULL when the walk shows none. */
const char *sfx_comment(const sfx_archive *archive, size_t *size);
/* The same as UTF-8 with LF line ends, as sfxtool shows it; NULL when there is none. */
const char *sfx_comment_utf8(const sfx_archive *archive);

/* The members in the order the walk meets them. */
size_t sfx_member_count(const sfx_archive *archive);

/* Named like the function that fills it, as struct stat and stat() are. */
struct sfx_member_info {
  const char *name;          /* the stored name, code page 437, NUL-terminated */
  const char *name_utf8;
  /* The name the walk writes the member's file under, as the self-extracting program itself would
   * on this system (any directory part dropped, bytes a name cannot hold replaced); NULL when the
   * walk would skip the member for want of a usable name. UTF-8. */
  const char *output_name;
  unsigned method;
  uint32_t packed_size;
  uint32_t expanded_size;
  uint16_t dos_date;         /* as stored; sfx_member_time() checks them */
  uint16_t dos_time;
  uint16_t crc;              /* the stored CRC-16 */
  const char *comment;       /* as the walk shows it, NULL when it shows none */
  size_t comment_size;
  const char *comment_utf8;  /* UTF-8, LF line ends, NULL when none */
  uint64_t offset;           /* where the member's header begins in the file */
};

int sfx_member_info(const sfx_archive *archive, size_t index, struct sfx_member_info *info);

/* The DOS date and time as calendar fields; SFX_E_DAMAGED when the stored fields are no valid
 * date and time (month 0, second 60 and the like). */
typedef struct sfx_time {
  int year, month, day, hour, minute, second;
} sfx_time;
int sfx_member_time(const sfx_archive *archive, size_t index, sfx_time *time);

/* Damage met on the way through the archive. */
enum sfx_damage_type {
  SFX_DAMAGE_BAD_HEADER = 1,     /* a damaged member header at offset; skipped bytes passed over */
  SFX_DAMAGE_NOTHING_BEHIND = 2, /* a damaged member header with no readable header behind it */
  SFX_DAMAGE_NO_END_MARKER = 3,  /* the archive ends at offset without its end marker */
  SFX_DAMAGE_CUT_SHORT = 4,      /* a member's packed data end early at the end of the file */
  SFX_DAMAGE_RECORDS = 5         /* the extended records (the comments) are damaged at offset */
};

typedef struct sfx_damage {
  int type;             /* enum sfx_damage_type */
  uint64_t offset;      /* in the file */
  uint64_t skipped;     /* SFX_DAMAGE_BAD_HEADER: the bytes passed over to the next header */
  const char *text;     /* as sfxtool reports it */
} sfx_damage;

/* The damage the walk meets passing over every member, in the order it meets it. */
size_t sfx_damage_count(const sfx_archive *archive);
int sfx_damage_get(const sfx_archive *archive, size_t index, sfx_damage *damage);

/* What the walk tells as it runs, for sfx_member_extract and the tests: each line of its messages
 * (code page 437, no line end, as the walk writes them), each damaged header it meets with the
 * bytes it skipped (every type of sfx_damage_type, as sfx_damage_get gives them), and how many bytes of the file it has read of the archive's size (it reads each member's packed data
 * once, so this measures the work done). Any function may be NULL. */
typedef struct sfx_callbacks {
  void *context;
  void (*message)(void *context, const char *line);
  void (*damage)(void *context, int type, uint64_t offset, uint64_t skipped);
  void (*progress)(void *context, uint64_t bytes_read, uint64_t archive_size);
} sfx_callbacks;

/* The handle keeps a copy; NULL sets none. */
int sfx_set_callbacks(sfx_archive *archive, const sfx_callbacks *callbacks);

/* Takes each piece of a member's expanded bytes in order; nonzero stops the expansion with
 * SFX_E_WRITE. The bytes are only known to be good once the call that expands ends with SFX_OK. */
typedef int (*sfx_write_fn)(void *context, const void *data, size_t size);

/* Expands member index with the walk, the CRC checked: SFX_OK, SFX_E_DAMAGED, SFX_E_METHOD,
 * SFX_E_NOT_EXPANDED, SFX_E_WRITE, SFX_E_NO_MEMORY; on a failure sfx_message() holds the walk's
 * own words for it. */
int sfx_member_extract(sfx_archive *archive, size_t index, sfx_write_fn write, void *context);
/* Into a buffer: *written (not NULL) gets the expanded size; SFX_E_BUFFER when it exceeds size. */
int sfx_member_extract_buffer(sfx_archive *archive, size_t index, void *buffer, size_t size,
                              size_t *written);
/* To a descriptor, written where it stands. */
int sfx_member_extract_fd(sfx_archive *archive, size_t index, int fd);

/* Expands without writing anything and checks the CRC: the code sfx_member_extract would give. */
int sfx_member_test(sfx_archive *archive, size_t index);
/* Every member in one walk: codes (may be NULL) gets one code per member; the result is SFX_OK
 * when all are good and the first failing member's code otherwise. */
int sfx_test(sfx_archive *archive, int *codes);
/* The walk's message for member index's failure in the last test or extraction, "" if none;
 * valid until the next test or extraction on the handle. */
const char *sfx_member_message(const sfx_archive *archive, size_t index);

/* What a byte the walk writes to its console is part of. */
enum sfx_text {
  SFX_TEXT_MESSAGE = 0, /* the walk's messages and questions */
  SFX_TEXT_BAR = 1,     /* a cell or backspace of a member's progress bar */
  SFX_TEXT_COMMENT = 2  /* a comment's text and the line end behind it */
};

/* The files sfx_extract_all makes and the questions it asks, behind the caller's functions, for a
 * caller that extracts as the self-extracting program does. Names are the walk's (code page 437,
 * a member's output name); the codes are DOS error codes, 0 for success. Every function must be
 * set. */
typedef struct sfx_output {
  void *context;
  void (*console)(void *context, unsigned char character, int text); /* text: enum sfx_text */
  /* A key for the question before a file is replaced, shown as a typed key is (the walk does
   * not echo it): nonzero with *key set, 0 when none will come (the answer is then No). */
  int (*key)(void *context, unsigned char *key);
  int (*exists)(void *context, const char *name);   /* nonzero when a file of that name stands */
  int (*create)(void *context, const char *name);   /* 0, or the code the create fails with */
  /* 0 with the bytes taken in *written (fewer than size: the disk is full), or the code. */
  int (*write)(void *context, const void *data, size_t size, size_t *written);
  /* The file ends: kept with the stored date and time, or discarded (the member failed). */
  void (*finish)(void *context, int keep, uint16_t dos_date, uint16_t dos_time);
  const char *cannot_hold;   /* bytes a name cannot hold, and cannot end in; NULL for none */
  const char *cannot_end_in;
  int overwrite;             /* nonzero: replace existing files without asking (its /W) */
} sfx_output;

/* Runs the self-extracting program's walk over every member as the program itself does, with its
 * messages, questions and files going to output, and the callbacks' progress and damage as for a
 * test. Returns the program's exit status: 0 all expanded, 1 a member failed, 2 not enough memory,
 * 7 a read or write error; -1 for a null argument. */
int sfx_extract_all(sfx_archive *archive, const sfx_output *output);

#ifdef __cplusplus
}
#endif

#endif
