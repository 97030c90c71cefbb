"""Fast, safe reading of PowerPoint .pptx decks."""

from ._core import (
    Presentation,
    PptError,
    PptOcrError,
    PptUnsupportedError,
    PptXmlError,
    PptZipError,
    Slide,
    __version__,
    open,
    ocr_image,
    open_bytes,
    version,
)
from . import _exception_pickling
from ._convert import convert_bytes, convert_many, convert_record

# The errors cross process boundaries (a process pool's workers, for one).
_exception_pickling.register()

__all__ = [
    "Presentation",
    "PptError",
    "PptOcrError",
    "PptUnsupportedError",
    "PptXmlError",
    "PptZipError",
    "Slide",
    "convert_bytes",
    "convert_many",
    "convert_record",
    "__version__",
    "open",
    "ocr_image",
    "open_bytes",
    "version",
]
