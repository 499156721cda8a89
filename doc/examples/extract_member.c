/* Writes one member of an archive to standard output, expanded and its CRC checked: the member is
 * named by its stored name. Exit status 0, 1 when the member is missing or does not expand. */
#include <stdio.h>
#include <string.h>

#include <sfx.h>

static int write_out(void *context, const void *data, size_t size) {
  return fwrite(data, 1, size, (FILE *)context) == size ? 0 : 1;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: extract_member FILE NAME\n");
    return 1;
  }
  sfx_archive *archive = NULL;
  if (sfx_open_path(argv[1], &archive) != SFX_OK) {
    fprintf(stderr, "%s: %s\n", argv[1], archive ? sfx_message(archive) : "cannot be read");
    sfx_close(archive);
    return 1;
  }
  int code = -1;
  for (size_t i = 0; i < sfx_member_count(archive) && code == -1; ++i) {
    struct sfx_member_info member;
    sfx_member_info(archive, i, &member);
    if (strcmp(member.name_utf8, argv[2]) == 0) code = sfx_member_extract(archive, i, write_out, stdout);
  }
  if (code == -1) {
    fprintf(stderr, "%s: no member %s\n", argv[1], argv[2]);
  } else if (code != SFX_OK) {
    /* What was written already is not to be trusted: the CRC decides at the end. */
    fprintf(stderr, "%s: %s: %s\n", argv[2], sfx_strerror(code), sfx_message(archive));
  }
  sfx_close(archive);
  return code == SFX_OK ? 0 : 1;
}
