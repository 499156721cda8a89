"""The module over the library, on files that sfxtool makes: every way to open one, the fields, the
expansion with the CRC checked, extraction into a folder, and the errors."""

import datetime
import os
import pathlib
import subprocess

import pytest

import sfx

SFXTOOL = os.environ["SFXTOOL"]
TEXT = b"The quick brown fox jumps over the lazy dog.\r\n" * 40


@pytest.fixture
def made(tmp_path):
    """A self-extracting file with a comment and two members, and the members' bytes."""
    first = tmp_path / "readme.txt"
    first.write_bytes(TEXT)
    second = tmp_path / "data.bin"
    second.write_bytes(bytes(range(256)) * 8)
    os.utime(first, (1614834366, 1614834366))
    out = tmp_path / "GAME.EXE"
    subprocess.run([SFXTOOL, "create", "-q", "--comment", "Hello\nthere", "--member-comment",
                    "DATA.BIN=the data", str(out), str(first), str(second)], check=True)
    return out, {"README.TXT": TEXT, "DATA.BIN": second.read_bytes()}


def test_every_way_of_opening_gives_the_same_archive(made):
    path, contents = made
    content = path.read_bytes()
    for source in (str(path), path, content, bytearray(content), memoryview(content)):
        with sfx.open(source) as archive:
            assert archive.kind == "self-extracting"
            assert archive.self_name == "GAME.EXE"
            assert archive.comment == "Hello\nthere"
            assert [member.name for member in archive.members] == list(contents)
            assert [member.read() for member in archive.members] == list(contents.values())
            assert archive.damage == []
            assert archive.test() == [None, None]


def test_member_fields(made):
    path, contents = made
    with sfx.open(path) as archive:
        readme, data = archive.members
        assert readme.expanded_size == len(TEXT)
        assert readme.packed_size > 0 and readme.method in (2, 3, 8, 9, 10, 11)
        assert readme.offset == archive.offset
        assert data.offset == readme.offset + 29 + readme.packed_size
        assert data.comment == "the data" and readme.comment is None
        assert readme.datetime == datetime.datetime.fromtimestamp(1614834366)
        assert readme.dos_date == 0x5264
        assert 0 <= readme.crc <= 0xFFFF


def test_a_damaged_member_raises_with_the_walks_words(made):
    path, contents = made
    content = bytearray(path.read_bytes())
    with sfx.open(content) as archive:
        readme = archive.members[0]
        end = readme.offset + 29 + readme.packed_size
    content[end - 1] ^= 0xFF
    with sfx.open(content) as archive:
        with pytest.raises(sfx.Error) as failure:
            archive.members[0].read()
        assert failure.type is sfx.Error
        results = archive.test()
        assert isinstance(results[0], sfx.Error) and results[1] is None
        assert archive.members[1].read() == contents["DATA.BIN"]


def test_extract_into_a_folder(made, tmp_path):
    path, contents = made
    target = tmp_path / "out"
    target.mkdir()
    with sfx.open(path) as archive:
        readme = archive.members[0]
        written = readme.extract(target)
        assert pathlib.Path(written).read_bytes() == TEXT
        assert os.path.getmtime(written) == readme.datetime.timestamp()
        with pytest.raises(FileExistsError):
            readme.extract(target)
        pathlib.Path(written).write_bytes(b"old")
        readme.extract(target, overwrite=True)
        assert pathlib.Path(written).read_bytes() == TEXT
    assert sorted(os.listdir(target)) == ["README.TXT"]


def test_a_failed_extraction_leaves_nothing(made, tmp_path):
    path, _ = made
    content = bytearray(path.read_bytes())
    with sfx.open(content) as archive:
        readme = archive.members[0]
        content[readme.offset + 29 + readme.packed_size - 1] ^= 0xFF
    target = tmp_path / "out"
    target.mkdir()
    with sfx.open(content) as archive:
        with pytest.raises(sfx.Error):
            archive.members[0].extract(target)
    assert os.listdir(target) == []


def test_errors(tmp_path):
    text = tmp_path / "notes.txt"
    text.write_text("no archive in here\n")
    with pytest.raises(sfx.NotAnArchive) as failure:
        sfx.open(text)
    assert "neither an archive nor a self-extracting file" in str(failure.value)
    with pytest.raises(sfx.NotAnArchive):
        sfx.open(b"")
    with pytest.raises(sfx.Error) as failure:
        sfx.open(tmp_path / "missing")
    assert not isinstance(failure.value, sfx.NotAnArchive)
    archive = sfx.open(open_plain_archive(tmp_path))
    member = archive.members[0]
    archive.close()
    with pytest.raises(sfx.Error):
        member.read()


def test_an_invalid_stored_date_has_no_datetime(tmp_path):
    content = bytearray(open_plain_archive(tmp_path).read_bytes())
    content[19:21] = (0).to_bytes(2, "little")  # day 0 of month 0
    with sfx.open(content) as archive:
        assert archive.members[0].datetime is None
        assert archive.members[0].dos_date == 0


def open_plain_archive(folder):
    member = folder / "a.txt"
    member.write_bytes(b"plain")
    out = folder / "PLAIN.ARC"
    subprocess.run([SFXTOOL, "create", "-q", "--archive-only", "-m", "stored", str(out), str(member)],
                   check=True)
    return out


def test_version():
    assert sfx.version().count(".") == 2
