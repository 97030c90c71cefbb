"""A markitdown plugin: .pptx decks are converted by deckforge's rich Markdown
export instead of markitdown's own converter.

markitdown finds this module through the ``markitdown.plugin`` entry point
and loads it only when plugins are enabled (``markitdown --use-plugins``,
``MarkItDown(enable_plugins=True)``); deckforge itself never imports it, so
markitdown stays an optional companion rather than a dependency.

A deck deckforge cannot read raises its ``deckforge.PptError``; markitdown
records the failure, gives its remaining converters their turn and, when
none succeeds, raises ``FileConversionException`` naming every attempt.
"""

from __future__ import annotations

import html
import re
from typing import Any, BinaryIO

from markitdown import (
    PRIORITY_SPECIFIC_FILE_FORMAT,
    DocumentConverter,
    DocumentConverterResult,
    MarkItDown,
    StreamInfo,
)

import deckforge

__plugin_interface_version__ = 1

PPTX_EXTENSION = ".pptx"
PPTX_MIME_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.presentation"

# The rich export heads each slide with "## Slide N" and then, when the slide
# has one, its heading; text that would read as Markdown syntax is escaped.
_FIRST_HEADING = re.compile(r"## Slide 1\n\n### ([^\n]*)")
_ESCAPE = re.compile(r"\\([!-/:-@\[-`{-~])|&(?:#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);")


def _unescape(markdown: str) -> str:
    # One pass, so that an escaped "\&amp;" stays the five characters it was.
    return _ESCAPE.sub(lambda m: m.group(1) or html.unescape(m.group(0)), markdown)


def first_slide_heading(markdown: str) -> str | None:
    """The heading of the first slide of a rich Markdown export, as plain
    text on one line; None when the first slide has none."""
    match = _FIRST_HEADING.match(markdown)
    if match is None:
        return None
    return " ".join(_unescape(match.group(1)).split()) or None


class DeckforgeConverter(DocumentConverter):
    """Converts .pptx decks to deckforge's rich Markdown: titles as headings,
    tables, charts with their cached values, SmartArt text, pictures' alt
    text and notes, escaped so that the text renders as written."""

    def accepts(self, file_stream: BinaryIO, stream_info: StreamInfo, **kwargs: Any) -> bool:
        extension = (stream_info.extension or "").lower()
        mimetype = (stream_info.mimetype or "").lower().split(";")[0].strip()
        return extension == PPTX_EXTENSION or mimetype == PPTX_MIME_TYPE

    def convert(self, file_stream: BinaryIO, stream_info: StreamInfo, **kwargs: Any) -> DocumentConverterResult:
        markdown = deckforge.open_bytes(file_stream.read()).to_markdown(rich=True)
        return DocumentConverterResult(markdown=markdown, title=first_slide_heading(markdown))


# Lower runs first.  Ahead of the built-in pptx converter whatever the order
# the built-ins and the plugins were enabled in.
PRIORITY = PRIORITY_SPECIFIC_FILE_FORMAT - 1.0


def register_converters(markitdown: MarkItDown, **kwargs: Any) -> None:
    markitdown.register_converter(DeckforgeConverter(), priority=PRIORITY)
