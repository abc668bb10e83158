"""What a check that does not hold raises, and the exit status of a test that cannot run here."""

# ctest reports a test that ends with this status as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


class Failure(AssertionError):
    """A check of the test did not hold; the message says what was expected and what was seen."""


def check(condition, message):
    if not condition:
        raise Failure(message)
