/* Lists the archive in a file: how it was found, its comment, and each member with its method,
 * sizes, date and CRC. Exit status 0, 1 when the file holds no archive or cannot be read. */
#include <stdio.h>

#include <sfx.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: list_archive FILE\n");
    return 1;
  }
  sfx_archive *archive = NULL;
  int code = sfx_open_path(argv[1], &archive);
  if (code != SFX_OK) {
    fprintf(stderr, "%s: %s\n", argv[1], archive ? sfx_message(archive) : sfx_strerror(code));
    sfx_close(archive);
    return 1;
  }
  printf("%s at offset %llu\n", sfx_kind_name(sfx_kind(archive)),
         (unsigned long long)sfx_archive_offset(archive));
  if (sfx_comment_utf8(archive)) printf("%s\n", sfx_comment_utf8(archive));
  for (size_t i = 0; i < sfx_member_count(archive); ++i) {
    struct sfx_member_info member;
    sfx_member_info(archive, i, &member);
    sfx_time time;
    char when[32] = "(no valid date)";
    if (sfx_member_time(archive, i, &time) == SFX_OK) {
      snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
               time.hour, time.minute, time.second);
    }
    printf("%-12s method %2u %10lu -> %10lu  %s  %04X\n", member.name_utf8, member.method,
           (unsigned long)member.packed_size, (unsigned long)member.expanded_size, when, member.crc);
  }
  for (size_t i = 0; i < sfx_damage_count(archive); ++i) {
    sfx_damage damage;
    sfx_damage_get(archive, i, &damage);
    printf("damage: %s\n", damage.text);
  }
  sfx_close(archive);
  return 0;
}
