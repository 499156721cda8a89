"""Reads self-extracting files and the archives inside them, through libsfx.

    with sfx.open("GAME.EXE") as archive:      # a path (str or path-like) or the bytes themselves
        print(archive.kind, archive.comment)
        for member in archive.members:
            data = member.read()                 # expanded, the CRC checked

Errors raise sfx.Error with the library's message; a file that holds no archive raises
sfx.NotAnArchive, a subclass. Only the standard library is used (ctypes)."""

import ctypes
import datetime
import os
import tempfile

__all__ = ["open", "Archive", "Member", "Damage", "Error", "NotAnArchive", "version"]

_SONAME = "libsfx.so.0"

# The C interface's codes, as sfx.h numbers them.
_OK = 0
_NOT_ARCHIVE = 1


class Error(Exception):
    """A failure the library reports: code is its sfx_error code, the text its message."""

    def __init__(self, message, code=None):
        super().__init__(message)
        self.code = code


class NotAnArchive(Error):
    """The file holds no archive."""


class _MemberInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_char_p),
        ("name_utf8", ctypes.c_char_p),
        ("output_name", ctypes.c_char_p),
        ("method", ctypes.c_uint),
        ("packed_size", ctypes.c_uint32),
        ("expanded_size", ctypes.c_uint32),
        ("dos_date", ctypes.c_uint16),
        ("dos_time", ctypes.c_uint16),
        ("crc", ctypes.c_uint16),
        ("comment", ctypes.c_void_p),
        ("comment_size", ctypes.c_size_t),
        ("comment_utf8", ctypes.c_char_p),
        ("offset", ctypes.c_uint64),
    ]


class _Time(ctypes.Structure):
    _fields_ = [(field, ctypes.c_int) for field in ("year", "month", "day", "hour", "minute", "second")]


class _Damage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("offset", ctypes.c_uint64),
        ("skipped", ctypes.c_uint64),
        ("text", ctypes.c_char_p),
    ]


def _installed_path():
    try:
        from . import _installed
    except ImportError:
        return None
    return _installed.LIBRARY


def _load():
    """The library where it was installed with this module, else wherever the system finds it."""
    path = _installed_path()
    if path is not None and os.path.exists(path):
        return ctypes.CDLL(path)
    return ctypes.CDLL(_SONAME)


def _declare(library):
    handle = ctypes.c_void_p
    size = ctypes.c_size_t
    signatures = {
        "sfx_strerror": (ctypes.c_char_p, [ctypes.c_int]),
        "sfx_version": (ctypes.c_char_p, []),
        "sfx_kind_name": (ctypes.c_char_p, [ctypes.c_int]),
        "sfx_open_path": (ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(handle)]),
        "sfx_open_memory": (ctypes.c_int, [ctypes.c_char_p, size, ctypes.POINTER(handle)]),
        "sfx_close": (None, [handle]),
        "sfx_message": (ctypes.c_char_p, [handle]),
        "sfx_kind": (ctypes.c_int, [handle]),
        "sfx_archive_offset": (ctypes.c_uint64, [handle]),
        "sfx_self_name": (ctypes.c_char_p, [handle]),
        "sfx_comment_utf8": (ctypes.c_char_p, [handle]),
        "sfx_member_count": (size, [handle]),
        "sfx_member_info": (ctypes.c_int, [handle, size, ctypes.POINTER(_MemberInfo)]),
        "sfx_member_time": (ctypes.c_int, [handle, size, ctypes.POINTER(_Time)]),
        "sfx_damage_count": (size, [handle]),
        "sfx_damage_get": (ctypes.c_int, [handle, size, ctypes.POINTER(_Damage)]),
        "sfx_member_extract_buffer": (ctypes.c_int, [handle, size, ctypes.c_void_p, size, ctypes.POINTER(size)]),
        "sfx_member_extract_fd": (ctypes.c_int, [handle, size, ctypes.c_int]),
        "sfx_test": (ctypes.c_int, [handle, ctypes.POINTER(ctypes.c_int)]),
        "sfx_member_message": (ctypes.c_char_p, [handle, size]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


_lib = _declare(_load())


def _text(raw):
    """A UTF-8 text the library gives out; the stored bytes are code page 437."""
    return None if raw is None else raw.decode("utf-8")


def version():
    """The library's version, "MAJOR.MINOR.PATCH"."""
    return _text(_lib.sfx_version())


class Damage:
    """Damage met reading the archive: the type's name, the offset in the file, the bytes skipped
    past a damaged header and the text sfxtool reports."""

    _TYPES = {1: "bad-header", 2: "nothing-behind", 3: "no-end-marker", 4: "cut-short", 5: "records"}

    def __init__(self, raw):
        self.type = self._TYPES.get(raw.type, str(raw.type))
        self.offset = raw.offset
        self.skipped = raw.skipped
        self.text = _text(raw.text)

    def __repr__(self):
        return f"Damage({self.text!r})"


class Member:
    """One member of an archive, in the order the walk meets them."""

    def __init__(self, archive, index, info):
        self._archive = archive
        self._index = index
        self.name = _text(info.name_utf8)
        self.output_name = _text(info.output_name)
        self.method = info.method
        self.packed_size = info.packed_size
        self.expanded_size = info.expanded_size
        self.dos_date = info.dos_date
        self.dos_time = info.dos_time
        self.crc = info.crc
        self.comment = _text(info.comment_utf8)
        self.offset = info.offset
        moment = _Time()
        self.datetime = None
        if _lib.sfx_member_time(archive._live(), index, ctypes.byref(moment)) == _OK:
            self.datetime = datetime.datetime(moment.year, moment.month, moment.day, moment.hour,
                                              moment.minute, moment.second)

    def __repr__(self):
        return f"Member({self.name!r}, method={self.method}, expanded_size={self.expanded_size})"

    def _fail(self, code):
        """Raises the walk's words for the member's failure."""
        handle = self._archive._live()
        message = _text(_lib.sfx_member_message(handle, self._index)) or _text(_lib.sfx_strerror(code))
        raise Error(f"{self.name}: {message}", code)

    def read(self):
        """The expanded bytes; Error when the member does not expand or its CRC does not match."""
        buffer = ctypes.create_string_buffer(max(self.expanded_size, 1))
        written = ctypes.c_size_t(0)
        code = _lib.sfx_member_extract_buffer(self._archive._live(), self._index, buffer,
                                              self.expanded_size, ctypes.byref(written))
        if code != _OK:
            self._fail(code)
        return buffer.raw[:written.value]

    def extract(self, directory, overwrite=False):
        """Writes the member into directory under the name the self-extracting program would give
        it, with its stored date and time, and returns the path. An existing file is replaced only
        with overwrite (FileExistsError otherwise); a member that fails leaves nothing behind."""
        if self.output_name is None:
            raise Error(f"{self.name}: no usable name to write it under")
        target = os.path.join(os.fspath(directory), self.output_name)
        if os.path.lexists(target) and not overwrite:
            raise FileExistsError(target)
        descriptor, temporary = tempfile.mkstemp(dir=os.path.dirname(target) or ".", prefix=".sfx-")
        try:
            code = _lib.sfx_member_extract_fd(self._archive._live(), self._index, descriptor)
            os.close(descriptor)
            descriptor = -1
            if code != _OK:
                self._fail(code)
            os.chmod(temporary, 0o666 & ~_umask())
            if self.datetime is not None:
                stamp = self.datetime.timestamp()
                os.utime(temporary, (stamp, stamp))
            os.replace(temporary, target)
        except BaseException:
            if descriptor >= 0:
                os.close(descriptor)
            os.unlink(temporary)
            raise
        return target


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


class Archive:
    """An opened file: how its archive was found, the comment, the members, the damage."""

    def __init__(self, handle, source):
        self._handle = handle
        self.source = source
        self.kind = _text(_lib.sfx_kind_name(_lib.sfx_kind(handle)))
        self.offset = _lib.sfx_archive_offset(handle)
        self.self_name = _text(_lib.sfx_self_name(handle))
        self.comment = _text(_lib.sfx_comment_utf8(handle))
        self.members = []
        for index in range(_lib.sfx_member_count(handle)):
            info = _MemberInfo()
            _lib.sfx_member_info(handle, index, ctypes.byref(info))
            self.members.append(Member(self, index, info))
        self.damage = []
        for index in range(_lib.sfx_damage_count(handle)):
            raw = _Damage()
            _lib.sfx_damage_get(handle, index, ctypes.byref(raw))
            self.damage.append(Damage(raw))

    def _live(self):
        if self._handle is None:
            raise Error("the archive is closed")
        return self._handle

    def test(self):
        """Expands every member in one walk, writing nothing: a list with one entry per member,
        None for a member whose CRC matched, else the Error that tells why it failed."""
        handle = self._live()
        codes = (ctypes.c_int * max(len(self.members), 1))()
        _lib.sfx_test(handle, codes)
        results = []
        for index, member in enumerate(self.members):
            code = codes[index]
            if code == _OK:
                results.append(None)
                continue
            message = _text(_lib.sfx_member_message(handle, index)) or _text(_lib.sfx_strerror(code))
            results.append(Error(f"{member.name}: {message}", code))
        return results

    def close(self):
        if self._handle is not None:
            _lib.sfx_close(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()

    def __repr__(self):
        return f"Archive({self.source!r}, kind={self.kind!r}, members={len(self.members)})"


def open(source):
    """Opens a file by path (a str or path-like) or by content (bytes, bytearray, memoryview or any
    other bytes-like object). NotAnArchive when it holds none, Error when it cannot be read."""
    handle = ctypes.c_void_p()
    if isinstance(source, (str, os.PathLike)):
        code = _lib.sfx_open_path(os.fsencode(source), ctypes.byref(handle))
        shown = os.fsdecode(source)
    else:
        content = bytes(source)
        code = _lib.sfx_open_memory(content, len(content), ctypes.byref(handle))
        shown = "<memory>"
    if code == _OK:
        return Archive(handle.value, shown)
    message = _text(_lib.sfx_message(handle.value)) if handle.value else _text(_lib.sfx_strerror(code))
    if handle.value:
        _lib.sfx_close(handle.value)
    raise (NotAnArchive if code == _NOT_ARCHIVE else Error)(f"{shown}: {message}", code)
