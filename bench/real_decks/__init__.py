"""Builders of the benchmark corpus shaped like real decks (see make_real_decks.py):
the deck plans and their slide content, the pictures, and one writer per
producer."""
